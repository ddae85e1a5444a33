// The hub's tab pills.
import type { UiStrings } from '../i18n';
import { SETTINGS_TABS, type SettingsTab } from '../shared/hubRules';

const LABELS: Record<SettingsTab, keyof UiStrings> = {
  all: 'settingsTabAll',
  sound: 'settingsTabSound',
  model: 'settingsTabModel',
  pet: 'settingsTabPet',
  system: 'settingsTabSystem',
};

export function SettingsTabs({ t, active, onChoose }: { t: UiStrings; active: SettingsTab; onChoose(tab: SettingsTab): void }) {
  return (
    <nav className="pemo-settings-nav" aria-label={t.settingsHubTitle}>
      {SETTINGS_TABS.map((tab) => (
        <button key={tab} type="button" className={tab === active ? 'pemo-settings-nav-pill is-active' : 'pemo-settings-nav-pill'} aria-current={tab === active} data-tab={tab} onClick={() => onChoose(tab)}>
          {t[LABELS[tab]] as string}
        </button>
      ))}
    </nav>
  );
}
