// What a page has done since it started, counted where it happens, so that the test tiers can see
// that a hidden or still page does no work (the browser tier and the desktop tier read
// `window.__pemoActivity`): animation-frame callbacks run, timer callbacks run, character canvas
// draws made, renders of the character's stage.
export interface PageActivity {
  animationFrames: number;
  timers: number;
  canvasDraws: number;
  stageRenders: number;
}

const GLOBAL = '__pemoActivity';

function activityOf(target: object): PageActivity {
  const holder = target as Record<string, PageActivity | undefined>;
  holder[GLOBAL] ??= { animationFrames: 0, timers: 0, canvasDraws: 0, stageRenders: 0 };
  return holder[GLOBAL];
}

// The counts of this page (one record per global scope).
export function pageActivity(): PageActivity {
  return activityOf(globalThis);
}

// Each animation-frame and timer callback the page registers from now on is counted when it runs.
export function countPageCallbacks(win: Window & typeof globalThis = window): void {
  const counts = activityOf(win);
  const request = win.requestAnimationFrame.bind(win);
  win.requestAnimationFrame = (callback) =>
    request((time) => {
      counts.animationFrames++;
      callback(time);
    });
  const timeout = win.setTimeout.bind(win);
  const interval = win.setInterval.bind(win);
  const counted = (handler: TimerHandler) =>
    typeof handler === 'function'
      ? (...args: unknown[]) => {
          counts.timers++;
          (handler as (...a: unknown[]) => void)(...args);
        }
      : handler;
  win.setTimeout = ((handler: TimerHandler, ms?: number, ...args: unknown[]) => timeout(counted(handler), ms, ...args)) as typeof win.setTimeout;
  win.setInterval = ((handler: TimerHandler, ms?: number, ...args: unknown[]) => interval(counted(handler), ms, ...args)) as typeof win.setInterval;
}
