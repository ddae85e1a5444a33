// The page's side of the updater: which offer to show, what a check or an installation answered,
// and the texts and bar width of the update card. Everything the back end sends is read here
// before the card sees it.
import {
  readStoredText,
  writeStoredText,
  type AppUpdateInfo,
  type UpdateCheckResult,
  type UpdateInstallResult,
  type UpdatePhase,
  type UpdateProgress,
} from '../host';
import { type UiStrings } from '../i18n';

export const DISMISSED_UPDATE_KEY = 'pemo_dismissed_update_ver_v1';

const PHASES: readonly UpdatePhase[] = ['downloading', 'verifying', 'done', 'error'];

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function finiteNumber(value: unknown): number | undefined {
  return typeof value === 'number' && Number.isFinite(value) ? value : undefined;
}

// An offer the card can show: the whole record is kept (installing hands it back unchanged),
// the members the card reads are made safe to show.
export function readUpdateOffer(value: unknown): AppUpdateInfo | null {
  if (!isRecord(value) || typeof value.version !== 'string' || value.version.trim() === '') return null;
  return {
    ...value,
    version: value.version.trim(),
    notes: typeof value.notes === 'string' ? value.notes : '',
    mandatory: value.mandatory === true,
    fallbackBrowserUrl: typeof value.fallbackBrowserUrl === 'string' ? value.fallbackBrowserUrl : '',
  };
}

// The offer of a check answer or an announcement, when it says one is available.
export function offerOfCheck(value: unknown): AppUpdateInfo | null {
  if (!isRecord(value)) return null;
  return readUpdateOffer(value.update);
}

// A progress event; its percent is absent when the back end gave none.
export function readUpdateProgress(value: unknown): UpdateProgress | null {
  if (!isRecord(value) || !PHASES.includes(value.phase as UpdatePhase)) return null;
  const percent = finiteNumber(value.percent);
  const progress: UpdateProgress = {
    phase: value.phase as UpdatePhase,
    downloadedBytes: finiteNumber(value.downloadedBytes) ?? 0,
    totalBytes: finiteNumber(value.totalBytes) ?? 0,
  };
  if (percent !== undefined) progress.percent = Math.min(100, Math.max(0, percent));
  return progress;
}

// The answer of an installation request; null when it is no answer at all (the install button
// then stays usable, as after a failed request).
export function readInstallResult(value: unknown): UpdateInstallResult | null {
  if (!isRecord(value)) return null;
  const text = (member: unknown) => (typeof member === 'string' ? member : null);
  return {
    ok: value.ok === true,
    installedVersion: text(value.installedVersion),
    stagedPath: text(value.stagedPath),
    requiresManualDownload: value.requiresManualDownload === true,
    fallbackBrowserUrl: text(value.fallbackBrowserUrl),
    errorCode: text(value.errorCode),
    message: text(value.message) ?? '',
  };
}

// A mandatory update is never hidden; without browser storage nothing counts as dismissed.
export function isUpdateDismissed(version: string, mandatory: boolean): boolean {
  if (mandatory) return false;
  const stored = readStoredText(DISMISSED_UPDATE_KEY);
  return stored !== null && stored === version.trim();
}

export function dismissUpdateVersion(version: string): void {
  writeStoredText(DISMISSED_UPDATE_KEY, version.trim());
}

// Width of the progress bar in percent: a small known percent still shows a sliver, an unknown
// one while installing shows a steady third.
export function updateBarWidth(progress: UpdateProgress | null, installing: boolean): number {
  const percent = progress ? finiteNumber(progress.percent) : undefined;
  if (percent !== undefined) return Math.min(100, Math.max(4, percent));
  return installing ? 35 : 0;
}

export function updateProgressText(progress: UpdateProgress | null, t: UiStrings): string {
  const texts = t.updateProgress;
  if (!progress) return texts.preparing;
  switch (progress.phase) {
    case 'downloading': {
      const percent = finiteNumber(progress.percent);
      return `${texts.downloading}${percent === undefined ? '' : ` ${Math.round(percent)}%`}…`;
    }
    case 'verifying':
      return texts.verifying;
    case 'done':
      return texts.done;
    default:
      return texts.error;
  }
}

// What a manual check has to say. Only a real answer of the back end can say "up to date": a
// failed check or a plain browser (which has nothing to ask) says so plainly instead.
export type CheckMessage =
  | { kind: 'upToDate' }
  | { kind: 'failed' }
  | { kind: 'browserOnly' }
  | { kind: 'backEnd'; text: string };

export type ManualCheckOutcome = { offer: AppUpdateInfo } | { message: CheckMessage };

export function manualCheckOutcome(answer: UpdateCheckResult | null | unknown, desktop: boolean): ManualCheckOutcome {
  if (!desktop) return { message: { kind: 'browserOnly' } };
  if (!isRecord(answer)) return { message: { kind: 'failed' } };
  const offer = answer.available === true ? offerOfCheck(answer) : null;
  if (offer) return { offer };
  if (typeof answer.errorMessage === 'string' && answer.errorMessage.trim() !== '') {
    return { message: { kind: 'backEnd', text: answer.errorMessage } };
  }
  return { message: { kind: answer.available === false ? 'upToDate' : 'failed' } };
}

export function checkMessageText(message: CheckMessage, t: UiStrings): string {
  switch (message.kind) {
    case 'backEnd':
      return message.text;
    case 'upToDate':
      return t.updaterUpToDateText;
    case 'failed':
      return t.updaterCheckFailedText;
    default:
      return t.updaterBrowserOnlyText;
  }
}

// The settings footer's update link: the pending offer, a running check, the last outcome, or
// the invitation to check.
export function footerUpdateLinkText(
  t: UiStrings,
  state: { pendingUpdate: AppUpdateInfo | null; checkRunning: boolean; checkMessage: CheckMessage | null },
): string {
  if (state.pendingUpdate) return t.updaterNewVersionTitle(state.pendingUpdate.version);
  if (state.checkRunning) return t.updaterCheckingBtn;
  if (state.checkMessage) return checkMessageText(state.checkMessage, t);
  return t.updaterCheckBtn;
}

// The update mirror as it is kept: empty, or an HTTPS prefix (any letter case) trimmed; any other
// entry is cleared.
export function keptUpdateMirror(draft: string): string {
  const trimmed = draft.trim();
  return trimmed === '' || trimmed.toLowerCase().startsWith('https://') ? trimmed : '';
}
