// Below the hub on every tab: who we are, which version and channel, and the update link.
import { footerUpdateLinkText, type UpdateState } from '../UpdateCard';
import type { ReleaseChannel } from '../host';
import type { UiStrings } from '../i18n';

export interface SettingsFooterProps {
  t: UiStrings;
  channel: ReleaseChannel;
  updates: UpdateState;
}

export function SettingsFooter({ t, channel, updates }: SettingsFooterProps) {
  const channelLabel = channel === 'beta' ? t.updaterChannelBeta : t.updaterChannelStable;
  return (
    <footer className="pemo-settings-footer">
      <span className="pemo-settings-footer-meta">{t.settingsFooterBrand(updates.appVersion, channelLabel)}</span>
      <button type="button" className="pemo-settings-footer-link" disabled={updates.checkRunning} onClick={() => void updates.runManualCheck()}>
        {footerUpdateLinkText(t, updates)}
      </button>
    </footer>
  );
}
