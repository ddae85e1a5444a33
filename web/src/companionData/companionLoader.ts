// Keeps a window's companion profile current: a cheap stamp poll every 3 s, an immediate reload
// on every announced change, and a reassembly when the skin, the local hour or a running mute
// changes. Triggers that arrive during a run collapse into one forced rerun after it.
import { frontendBus } from '../bus/bus';
import { assembleCompanionConfig, rememberCompanionBundle, type CompanionBundle } from './companionAssembly';
import { parseCompanionOverlay } from './companionOverlay';
import type { CompanionProfile } from './companionProfile';
import { COMPANION_OVERLAY_EVENT, readCompanionSnapshot } from './companionStore';
import { invokeCommand, isDesktopHost, listenEvent } from '../host/hostBridge';
import { PET_SKIN_STORAGE_KEY, readStoredSkin } from '../catalogues/skins';

export const COMPANION_POLL_MS = 3000;
const BACK_END_EVENT = 'pemo://companion-overlay-updated';

/** 9 a.m. on 15 December 2026 gives 2026-11-15-9 (months from 0). */
export function companionHourKey(now: Date): string {
  return `${now.getFullYear()}-${now.getMonth()}-${now.getDate()}-${now.getHours()}`;
}

function reloadKey(stamp: string, skin: string, now: Date, muteUntilMs: number | null): string {
  // A running mute is part of the key, so the poll after it ends reassembles at once.
  const muted = muteUntilMs !== null && muteUntilMs > now.getTime();
  return `${stamp}|${skin}|${companionHourKey(now)}${muted ? '|muted' : ''}`;
}

async function stampOrNull(): Promise<string | null> {
  try {
    const answer = await invokeCommand<unknown>('companion_config_stamp');
    return typeof answer === 'string' ? answer : null;
  } catch {
    return null;
  }
}

/** Starts loading at once; returns the stop function. */
export function loadCompanionConfig(onResult: (bundle: CompanionBundle) => void, onError?: () => void): () => void {
  let active = true;
  let running = false;
  let rerunPending = false;
  let lastKey: string | null = null;
  let snapshotFailed = false;
  let lastMuteUntil: number | null = null;

  async function attempt(forced: boolean, now: Date, skin: string): Promise<void> {
    if (isDesktopHost() && !forced && !snapshotFailed && lastKey !== null) {
      const stamp = await stampOrNull();
      if (stamp !== null && reloadKey(stamp, skin, now, lastMuteUntil) === lastKey) return;
    }
    let snapshot;
    try {
      snapshot = await readCompanionSnapshot();
    } catch (error) {
      snapshotFailed = true;
      throw error;
    }
    if (!active) return;
    const muteUntil = parseCompanionOverlay(snapshot.customOverlay).overlay.muteUntilMs;
    const key = reloadKey(snapshot.stamp, skin, now, muteUntil);
    if (!forced && key === lastKey && !snapshotFailed) return;
    snapshotFailed = false;
    lastKey = key;
    lastMuteUntil = muteUntil;
    const bundle = assembleCompanionConfig({ now, activeSkin: skin, snapshot });
    rememberCompanionBundle(bundle);
    onResult(bundle);
  }

  async function run(forced: boolean): Promise<void> {
    if (running) {
      rerunPending = true;
      return;
    }
    running = true;
    try {
      await attempt(forced, new Date(), readStoredSkin());
    } catch {
      if (active) onError?.();
    } finally {
      running = false;
      if (rerunPending && active) {
        rerunPending = false;
        void run(true);
      }
    }
  }

  const forcedRun = () => void run(true);
  const onStorage = (event: StorageEvent) => {
    if (event.key === null || event.key.startsWith('pemo.companion') || event.key === PET_SKIN_STORAGE_KEY) forcedRun();
  };
  const interval = setInterval(() => void run(false), COMPANION_POLL_MS);
  const hasWindow = typeof window !== 'undefined' && typeof window.addEventListener === 'function';
  if (hasWindow) {
    window.addEventListener('storage', onStorage);
    window.addEventListener(COMPANION_OVERLAY_EVENT, forcedRun);
  }
  const unsubscribeBus = frontendBus.subscribe((message) => {
    if (message.type === 'COMPANION_OVERLAY_UPDATED' || message.type === 'PET_SKIN_CHANGED') forcedRun();
  });
  let unlistenBackEnd: (() => void) | null = null;
  if (isDesktopHost()) {
    listenEvent(BACK_END_EVENT, () => {
      if (active) forcedRun();
    })
      .then((unlisten) => {
        if (active) unlistenBackEnd = unlisten;
        else unlisten();
      })
      .catch(() => undefined);
  }
  forcedRun();

  return () => {
    active = false;
    clearInterval(interval);
    if (hasWindow) {
      window.removeEventListener('storage', onStorage);
      window.removeEventListener(COMPANION_OVERLAY_EVENT, forcedRun);
    }
    unsubscribeBus();
    unlistenBackEnd?.();
  };
}

/** The engine's view of the loader: only the profile. */
export function watchCompanionProfile(onConfig: (config: CompanionProfile) => void, onError?: () => void): () => void {
  return loadCompanionConfig((bundle) => onConfig(bundle.config), onError);
}
