// Tells the desktop host that the page shows a new frame: the host shows a window from its page's
// first frame on and, without a compositing manager, cuts the window to the page's pixels again
// (never on a timer while nothing moves). A page that draws many frames tells the host at most once
// every FRAME_NOTICE_INTERVAL_MS, and its last frame always. In a plain browser nothing is told.
import type { InjectedIpc } from './ipc';

export const FRAME_NOTICE_INTERVAL_MS = 250;

export interface NoticeClock {
  now(): number;
  later(fn: () => void, ms: number): void;
}

const realClock: NoticeClock = {
  now: () => performance.now(),
  later: (fn, ms) => {
    setTimeout(fn, ms);
  },
};

// The first call tells at once; calls within the interval after a notice are folded into one
// notice at its end.
export function throttledNotices(tell: () => void, clock: NoticeClock = realClock): () => void {
  let last = Number.NEGATIVE_INFINITY;
  let waiting = false;
  const send = () => {
    waiting = false;
    last = clock.now();
    tell();
  };
  return () => {
    if (waiting) return;
    const wait = last + FRAME_NOTICE_INTERVAL_MS - clock.now();
    if (wait <= 0) {
      send();
      return;
    }
    waiting = true;
    clock.later(send, wait);
  };
}

// Spelled here (as in userPreferences/hostBridge.ts) so that drawing never loads the framework's
// modules.
const IPC_GLOBAL = '__PEMO_IPC__';

function hostIpc(): InjectedIpc | undefined {
  if (typeof window === 'undefined') return undefined;
  return (window as unknown as Record<string, InjectedIpc | undefined>)[IPC_GLOBAL];
}

const notices = throttledNotices(() => hostIpc()?.frameShown());

export function frameShown(): void {
  if (hostIpc()) notices();
}
