// The update card: offers a new version, installs it with progress, and falls back to the
// release page when the program cannot replace itself. A mandatory update cannot be put off.
import { useId } from 'react';
import { CircleArrowDown, ExternalLink, ShieldAlert, X } from 'lucide-react';
import type { AppUpdateInfo, Locale, UpdateInstallResult, UpdateProgress } from '../host';
import type { UiStrings } from '../i18n';
import { updateBarWidth, updateProgressText } from './updateFunctions';

export interface UpdateCardProps {
  t: UiStrings;
  locale: Locale;
  update: AppUpdateInfo;
  isInstalling: boolean;
  progress: UpdateProgress | null;
  installResult: UpdateInstallResult | null;
  onInstall: () => void;
  onDismissOptional: () => void;
  onOpenManualDownload: () => void;
}

export function UpdateCard(props: UpdateCardProps) {
  const { t, update, isInstalling, progress, installResult } = props;
  const titleId = useId();
  const mandatory = update.mandatory === true;
  const notes = typeof update.notes === 'string' ? update.notes : '';
  const manualAddress = installResult?.requiresManualDownload ? installResult.fallbackBrowserUrl : null;
  const canPutOff = !mandatory && !isInstalling;

  return (
    <section
      className={mandatory ? 'pemo-update-banner is-mandatory' : 'pemo-update-banner'}
      role={mandatory ? 'alertdialog' : 'status'}
      aria-labelledby={titleId}
      lang={props.locale}
    >
      <div className="pemo-update-head">
        <span className="pemo-update-title-wrap">
          {mandatory ? <ShieldAlert size={15} color="#d97706" /> : <CircleArrowDown size={15} color="var(--role-accent)" />}
          <span id={titleId}>{t.updaterNewVersionTitle(update.version)}</span>
          {mandatory && <span className="pemo-update-mandatory-pill">{t.updaterMandatoryBadge}</span>}
        </span>
        {canPutOff && (
          <button type="button" className="pemo-line-icon-btn pemo-update-close" style={{ width: 20, height: 20 }} aria-label={t.updaterLaterBtn} title={t.updaterLaterBtn} onClick={props.onDismissOptional}>
            <X size={12} />
          </button>
        )}
      </div>
      {notes.trim() !== '' && <div className="pemo-update-notes">{notes}</div>}
      {isInstalling && (
        <div className="pemo-update-progress">
          <div className="pemo-update-progress-track">
            <div className="pemo-update-progress-bar" style={{ width: `${updateBarWidth(progress, isInstalling)}%` }} />
          </div>
          <p className="pemo-helper-note pemo-update-progress-text">{updateProgressText(progress, t)}</p>
        </div>
      )}
      {installResult && (
        <p className={installResult.ok ? 'pemo-conn-status is-ok' : 'pemo-conn-status is-err'}>{installResult.message}</p>
      )}
      <div className="pemo-update-actions">
        {canPutOff && !installResult?.ok && (
          <button type="button" className="pemo-mini-btn is-subtle pemo-update-later" onClick={props.onDismissOptional}>
            {t.updaterLaterBtn}
          </button>
        )}
        {manualAddress ? (
          <button type="button" className="pemo-mini-btn is-primary pemo-update-manual" onClick={props.onOpenManualDownload}>
            <ExternalLink size={12} /> {t.updaterManualDownloadBtn}
          </button>
        ) : (
          !installResult?.ok && (
            <button type="button" className="pemo-mini-btn is-primary pemo-update-install" disabled={isInstalling} onClick={props.onInstall}>
              {isInstalling ? t.updaterInstallingBtn : t.updaterInstallBtn}
            </button>
          )
        )}
      </div>
    </section>
  );
}
