// Panel habits and integrations: auto-clear, the coding-agent bridge, perching (desktop only),
// the panel's global shortcut (desktop only), the first-run guide and updates.
import { SlidersVertical } from 'lucide-react';
import type { UpdateState } from '../UpdateCard';
import type { StoredUserPreferences } from '../userPreferences';
import type { UiStrings } from '../i18n';
import { PerchControls } from '../shared/PerchControls';
import { ShortcutField } from './ShortcutField';
import { SwitchRow } from '../shared/SwitchRow';
import { UpdaterBlock } from './UpdaterBlock';
import type { SettingsHubState } from './useSettingsHub';

export interface SystemSectionProps {
  t: UiStrings;
  desktop: boolean;
  prefs: StoredUserPreferences;
  hub: SettingsHubState;
  updates: UpdateState;
  write(change: { autoClearOnOpen?: boolean; agentBridgeEnabled?: boolean }): void;
  onReopenGuide(): void;
}

export function SystemSection({ t, desktop, prefs, hub, updates, write, onReopenGuide }: SystemSectionProps) {
  return (
    <section className="pemo-settings-card" data-section="system">
      <div className="pemo-settings-card-head">
        <span className="pemo-settings-card-title">
          <SlidersVertical size={13} /> {t.settingsSystemSectionTitle}
        </span>
      </div>
      <SwitchRow title={t.autoClearToggleLabel} note={t.autoClearSubHint} checked={prefs.autoClearOnOpen} onChange={(autoClearOnOpen) => write({ autoClearOnOpen })} />
      <div className="pemo-integration-block" data-block="agent">
        <SwitchRow
          title={t.agentBridgeToggleLabel}
          note={t.agentBridgeHelperHint}
          checked={prefs.agentBridgeEnabled}
          onChange={(agentBridgeEnabled) => write({ agentBridgeEnabled })}
        />
        <div className="pemo-inline-btn-group">
          <button type="button" className="pemo-mini-btn" disabled={!prefs.agentBridgeEnabled} onClick={hub.testAgentBridge}>
            {t.agentBridgeTestBtn}
          </button>
          <button type="button" className="pemo-mini-btn" onClick={() => void hub.copyHook()}>
            {hub.hookCopied ? t.agentBridgeHookCopiedBtn : t.agentBridgeCopyHookBtn}
          </button>
        </div>
      </div>
      {desktop && (
        <div className="pemo-integration-block" data-block="perch">
          <PerchControls t={t} perchStatus={hub.perchStatus} onToggle={hub.togglePerch} onGrant={hub.grantAccessibility} />
        </div>
      )}
      {desktop && (
        <ShortcutField
          t={t}
          label={t.shortcutLabel}
          draft={hub.panelShortcutDraft}
          applied={hub.panelShortcutApplied}
          onDraft={hub.setPanelShortcutDraft}
          onApply={() => void hub.applyPanelShortcut()}
        />
      )}
      <div className="pemo-integration-block" data-block="guide">
        <span className="pemo-switch-title">{t.onboardingReopenLabel}</span>
        <span className="pemo-helper-note">{t.onboardingReopenHint}</span>
        <button type="button" className="pemo-mini-btn" onClick={onReopenGuide}>
          {t.onboardingReopenBtn}
        </button>
      </div>
      <UpdaterBlock t={t} prefs={prefs} updates={updates} hub={hub} />
    </section>
  );
}
