// Updates: the current version, the manual check, the release channel, the update mirror, and
// the last check's outcome.
import { checkMessageText, type UpdateState } from '../UpdateCard';
import type { StoredUserPreferences } from '../userPreferences';
import type { UiStrings } from '../i18n';
import { SegmentedChoice } from './SegmentedChoice';
import type { SettingsHubState } from './useSettingsHub';

export interface UpdaterBlockProps {
  t: UiStrings;
  prefs: StoredUserPreferences;
  updates: UpdateState;
  hub: SettingsHubState;
}

export function UpdaterBlock({ t, prefs, updates, hub }: UpdaterBlockProps) {
  return (
    <div className="pemo-integration-block" data-block="updater">
      <div className="pemo-settings-card-head">
        <span className="pemo-switch-title">{t.updaterSectionTitle}</span>
        <span className="pemo-version-pill">{t.updaterCurrentVersionBadge(updates.appVersion)}</span>
      </div>
      <button type="button" className="pemo-mini-btn" disabled={updates.checkRunning} onClick={() => void updates.runManualCheck()}>
        {updates.checkRunning ? t.updaterCheckingBtn : t.updaterCheckBtn}
      </button>
      <SegmentedChoice
        label={t.updaterSectionTitle}
        showLabel={false}
        value={prefs.releaseChannel ?? 'stable'}
        options={[
          ['stable', t.updaterChannelStable],
          ['beta', t.updaterChannelBeta],
        ]}
        onChoose={hub.chooseChannel}
      />
      <label className="pemo-field-group">
        <span className="pemo-sub-heading">{t.updaterMirrorLabel}</span>
        <span className="pemo-shortcut-controls">
          <input className="pemo-text-input" value={hub.endpointDraft} placeholder={t.updaterMirrorPlaceholder} spellCheck={false} onChange={(e) => hub.setEndpointDraft(e.target.value)} />
          <button type="button" className="pemo-mini-btn is-primary" onClick={hub.saveEndpoint}>
            {t.shortcutApplyBtn}
          </button>
        </span>
      </label>
      {hub.endpointSaved && <p className="pemo-helper-note">{t.updaterMirrorSavedTip}</p>}
      {updates.checkMessage && <p className="pemo-helper-note" data-check-message="">{checkMessageText(updates.checkMessage, t)}</p>}
    </div>
  );
}
