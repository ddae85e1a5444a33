// The character's user data: the overlay, imported packs, the whole-profile file and the on/off
// switch. Files through the back end's commands in the desktop host, local storage in a plain
// browser. The store parses nothing; every successful overlay or pack change is announced so
// every window's loader reloads.
import { frontendBus } from '../bus/bus';
import type { CompanionOverlay } from './companionOverlay';
import { invokeCommand, isDesktopHost } from '../host/hostBridge';
import type { CompanionPackFile, CompanionSnapshot } from '../host/records';

export const COMPANION_STORAGE_KEYS = Object.freeze({
  config: 'pemo.companion.config.v1',
  overlay: 'pemo.companion.overlay.v2',
  overlayBackup: 'pemo.companion.overlay.backup.v2',
  packs: 'pemo.companion.packs.v2',
  enabled: 'pemo.companion.enabled',
});
export const COMPANION_PREFERENCE_EVENT = 'pemo-companion-preference';
export const COMPANION_OVERLAY_EVENT = 'pemo-companion-overlay-updated';
const BROWSER_CONFIG_DIR = 'localStorage://pemo.companion';
const PACK_SUFFIX = '.pemopack.json';

function storageOrNull(): Storage | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    return null;
  }
}

function announce(): void {
  if (typeof window !== 'undefined' && typeof window.dispatchEvent === 'function') {
    window.dispatchEvent(new Event(COMPANION_OVERLAY_EVENT));
  }
  frontendBus.emit({ type: 'COMPANION_OVERLAY_UPDATED' });
}

/** lines.json → lines.pemopack.json, lines → lines.pemopack.json; case-sensitive. */
export function normalisePackFileName(name: string): string {
  if (name.endsWith(PACK_SUFFIX)) return name;
  return name.endsWith('.json') ? `${name.slice(0, -5)}${PACK_SUFFIX}` : `${name}${PACK_SUFFIX}`;
}

function readPackList(storage: Storage | null): CompanionPackFile[] {
  let value: unknown;
  try {
    value = JSON.parse(storage?.getItem(COMPANION_STORAGE_KEYS.packs) || '[]');
  } catch {
    return [];
  }
  if (!Array.isArray(value)) return [];
  return value.filter(
    (entry): entry is CompanionPackFile =>
      entry !== null && typeof entry === 'object' && typeof entry.filename === 'string' && typeof entry.content === 'string',
  );
}

function browserSnapshot(): CompanionSnapshot {
  const storage = storageOrNull();
  // Reading through a storage that denies access throws here, which rejects the read.
  const config = storage?.getItem(COMPANION_STORAGE_KEYS.config) ?? null;
  const overlay = storage?.getItem(COMPANION_STORAGE_KEYS.overlay) ?? null;
  const packs = readPackList(storage);
  const packStamp = packs.map((pack) => `${pack.filename}:${pack.content.length}`).join(',');
  return {
    stamp: `web|${config?.length ?? 0}|${overlay ?? ''}|${packStamp}`,
    customOverlay: overlay,
    legacyOverride: config,
    externalPacks: packs,
    configDir: BROWSER_CONFIG_DIR,
  };
}

export async function readCompanionSnapshot(): Promise<CompanionSnapshot> {
  if (isDesktopHost()) return invokeCommand<CompanionSnapshot>('read_companion_snapshot');
  return browserSnapshot();
}

export async function saveCompanionOverlay(overlay: CompanionOverlay): Promise<void> {
  const json = JSON.stringify(overlay, null, 2);
  if (isDesktopHost()) await invokeCommand('save_companion_overlay', { json });
  else storageOrNull()?.setItem(COMPANION_STORAGE_KEYS.overlay, json);
  announce();
}

export async function resetCompanionOverlay(): Promise<void> {
  if (isDesktopHost()) await invokeCommand('reset_companion_overlay');
  else {
    const storage = storageOrNull();
    const current = storage?.getItem(COMPANION_STORAGE_KEYS.overlay);
    if (current) storage?.setItem(COMPANION_STORAGE_KEYS.overlayBackup, current);
    storage?.removeItem(COMPANION_STORAGE_KEYS.overlay);
  }
  announce();
}

function writePackList(change: (packs: CompanionPackFile[]) => CompanionPackFile[]): void {
  const storage = storageOrNull();
  if (!storage) return;
  storage.setItem(COMPANION_STORAGE_KEYS.packs, JSON.stringify(change(readPackList(storage))));
}

export async function importCompanionPack(filename: string, content: string): Promise<void> {
  if (isDesktopHost()) await invokeCommand('import_companion_pack', { filename, content });
  else {
    const name = normalisePackFileName(filename);
    writePackList((packs) => [...packs.filter((pack) => pack.filename !== name), { filename: name, content }]);
  }
  announce();
}

export async function deleteCompanionPack(filename: string): Promise<void> {
  if (isDesktopHost()) await invokeCommand('delete_companion_pack', { filename });
  else writePackList((packs) => packs.filter((pack) => pack.filename !== filename));
  announce();
}

/** The switch as a plain browser keeps it: on when absent or exactly "true". */
export function readBrowserCompanionEnabled(): boolean {
  try {
    const value = storageOrNull()?.getItem(COMPANION_STORAGE_KEYS.enabled) ?? null;
    return value === null || value === 'true';
  } catch {
    return false;
  }
}

export async function getCompanionEnabled(): Promise<boolean> {
  if (isDesktopHost()) return invokeCommand<boolean>('get_companion_enabled');
  return readBrowserCompanionEnabled();
}

export async function setCompanionEnabled(enabled: boolean): Promise<boolean> {
  if (isDesktopHost()) return invokeCommand<boolean>('set_companion_enabled', { enabled });
  const storage = storageOrNull();
  if (!storage) throw new Error('browser storage is not available');
  storage.setItem(COMPANION_STORAGE_KEYS.enabled, enabled ? 'true' : 'false');
  window.dispatchEvent(new Event(COMPANION_PREFERENCE_EVENT));
  return enabled;
}

/** Calls `listener` whenever the plain-browser switch may have changed; returns the unsubscribe. */
export function subscribeCompanionEnabled(listener: () => void): () => void {
  const onStorage = (event: StorageEvent) => {
    if (event.key === null || event.key === COMPANION_STORAGE_KEYS.enabled) listener();
  };
  window.addEventListener('storage', onStorage);
  window.addEventListener(COMPANION_PREFERENCE_EVENT, listener);
  return () => {
    window.removeEventListener('storage', onStorage);
    window.removeEventListener(COMPANION_PREFERENCE_EVENT, listener);
  };
}
