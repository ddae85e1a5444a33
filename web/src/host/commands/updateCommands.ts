// Commands of the update screen. A plain browser has no program to update: the checks answer
// nothing and the installer answers a fixed result that points to the release page.
import { invokeAndForget, invokeOrNull, invokeOrRejectText } from '../commandPolicies';
import { isDesktopHost } from '../hostBridge';
import type { AppUpdateInfo, ReleaseChannel, UpdateCheckResult, UpdateInstallResult, UpdaterSettings } from '../records';

export const BROWSER_INSTALL_ERROR_CODE = 'NOT_IN_DESKTOP_HOST';

// The version the pages were built with; the back end's own answer replaces it in the desktop program.
export const PAGE_APP_VERSION = '2.1.7';

// A version as the pages show it: trimmed, without a leading "v" or "V"; the fallback when that
// leaves nothing (or the value is no text).
export function normaliseAppVersion(value: unknown, fallback = PAGE_APP_VERSION): string {
  const version = typeof value === 'string' ? value.trim().replace(/^[vV]/, '') : '';
  return version || fallback;
}

// `currentVersion` without a leading "v".
export async function getAppUpdateConfig(): Promise<UpdaterSettings | null> {
  const settings: UpdaterSettings | null = await invokeOrNull('get_app_update_config');
  if (!settings || typeof settings.currentVersion !== 'string') return settings;
  return { ...settings, currentVersion: normaliseAppVersion(settings.currentVersion, '') };
}

export function checkAppUpdate(silent = true): Promise<UpdateCheckResult | null> {
  return invokeOrNull('check_app_update', { silent });
}

export function setReleaseChannel(channel: ReleaseChannel): void {
  invokeAndForget('set_release_channel', { channel });
}

// A rejection reaches the caller as its text (the back end reports install failures inside the result).
export function downloadAndInstallUpdate(update: AppUpdateInfo): Promise<UpdateInstallResult> {
  if (isDesktopHost()) return invokeOrRejectText('download_and_install_update', { update });
  return Promise.resolve({
    ok: false,
    installedVersion: null,
    stagedPath: null,
    requiresManualDownload: true,
    fallbackBrowserUrl: update.fallbackBrowserUrl,
    errorCode: BROWSER_INSTALL_ERROR_CODE,
    message: 'Preview mode cannot replace native app bundles.',
  });
}

// The back end's rule: only a trimmed address starting with "https://" is opened, so an offer's
// "javascript:" or "file:" address never runs.
export function releasePageAddress(url: unknown): string | null {
  if (typeof url !== 'string') return null;
  const trimmed = url.trim();
  return trimmed.startsWith('https://') ? trimmed : null;
}

export function openExternalUpdateUrl(url: string): void {
  if (isDesktopHost()) {
    invokeAndForget('open_external_update_url', { url });
    return;
  }
  const address = releasePageAddress(url);
  if (address && typeof window !== 'undefined' && typeof window.open === 'function') {
    window.open(address, '_blank', 'noopener,noreferrer');
  }
}
