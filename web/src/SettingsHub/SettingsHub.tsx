// The preferences view of the optimizer panel: tabs, the sections of the chosen tab in their
// fixed order (the update card first while an update waits), and the footer.
import type { ReactNode, RefObject } from 'react';
import type { ModelSettings } from '../shared/modelSettings';
import { UpdateCard, type UpdateState } from '../UpdateCard';
import type { ExpertRole } from '../catalogues';
import type { Locale } from '../host';
import type { StoredUserPreferences } from '../userPreferences';
import type { UiStrings } from '../i18n';
import type { SettingsTab } from '../shared/hubRules';
import { MagicSection } from './MagicSection';
import { ModelSection, type ConnectionTestState } from './ModelSection';
import { SettingsFooter } from './SettingsFooter';
import { SettingsTabs } from './SettingsTabs';
import { SoundSection } from './SoundSection';
import { SystemSection } from './SystemSection';
import type { PreferencesChange, SettingsHubState } from './useSettingsHub';

export interface SettingsHubProps {
  t: UiStrings;
  locale: Locale;
  desktop: boolean;
  prefs: StoredUserPreferences;
  hub: SettingsHubState;
  updates: UpdateState;
  modelSettings: ModelSettings;
  connection: ConnectionTestState;
  roles: readonly ExpertRole[];
  searchRef: RefObject<HTMLInputElement>;
  // The pet section (the companion card), made by the panel.
  petSection: ReactNode;
  onModelSettings(part: Partial<ModelSettings>): void;
  onWrite(change: PreferencesChange): void;
  onReopenGuide(): void;
}

const shows = (active: SettingsTab, tab: SettingsTab) => active === 'all' || active === tab;

export function SettingsHub(props: SettingsHubProps) {
  const { t, locale, prefs, hub, updates } = props;
  const tab = hub.activeTab;
  const pending = updates.pendingUpdate;
  return (
    <div className="pemo-settings-hub" data-tab={tab}>
      <SettingsTabs t={t} active={tab} onChoose={hub.setActiveTab} />
      <div className="pemo-settings-scroll">
        {pending && (
          <UpdateCard
            t={t}
            locale={locale}
            update={pending}
            isInstalling={updates.installing}
            progress={updates.progress}
            installResult={updates.installResult}
            onInstall={() => void updates.install()}
            onDismissOptional={updates.dismiss}
            onOpenManualDownload={updates.openManualDownload}
          />
        )}
        {shows(tab, 'sound') && <SoundSection t={t} locale={locale} prefs={prefs} hub={hub} searchRef={props.searchRef} />}
        {shows(tab, 'model') && <ModelSection t={t} settings={props.modelSettings} connection={props.connection} onChange={props.onModelSettings} />}
        {shows(tab, 'pet') && props.petSection}
        {shows(tab, 'system') && <MagicSection t={t} locale={locale} prefs={prefs} roles={props.roles} hub={hub} />}
        {shows(tab, 'system') && (
          <SystemSection t={t} desktop={props.desktop} prefs={prefs} hub={hub} updates={updates} write={props.onWrite} onReopenGuide={props.onReopenGuide} />
        )}
      </div>
      <SettingsFooter t={t} channel={prefs.releaseChannel ?? 'stable'} updates={updates} />
    </div>
  );
}
