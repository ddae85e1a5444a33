// Perching on other applications' input boxes: the switch, and the accessibility grant or its badge.
import type { PerchStatus } from '../host';
import type { UiStrings } from '../i18n';
import { SwitchRow } from './SwitchRow';

export interface PerchControlsProps {
  t: UiStrings;
  perchStatus: PerchStatus;
  onToggle(enabled: boolean): void;
  onGrant(): void;
}

export function PerchControls({ t, perchStatus, onToggle, onGrant }: PerchControlsProps) {
  return (
    <div className="pemo-switch-stack">
      <SwitchRow title={t.perchToggleLabel} checked={perchStatus.autoPerchEnabled} onChange={onToggle} />
      <div className="pemo-perch-row">
        <span className="pemo-helper-note">{t.perchHelperHint}</span>
        {perchStatus.accessibilityTrusted ? (
          <span className="pemo-ax-ok-badge">{t.perchAxGrantedBadge}</span>
        ) : (
          <button type="button" className="pemo-mini-btn is-primary" onClick={onGrant}>
            {t.perchAxGrantBtn}
          </button>
        )}
      </div>
    </div>
  );
}
