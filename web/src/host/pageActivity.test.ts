import { describe, expect, it } from 'vitest';
import { countPageCallbacks, type PageActivity } from './pageActivity';

// A window whose frame and timer callbacks run when the test says so.
function manualWindow() {
  const frames: FrameRequestCallback[] = [];
  const timers = new Map<number, () => void>();
  let next = 1;
  const win = {
    requestAnimationFrame: (callback: FrameRequestCallback) => frames.push(callback),
    setTimeout: (handler: (...args: unknown[]) => void, _ms: number, ...args: unknown[]) => (timers.set(next, () => handler(...args)), next++),
    setInterval: (handler: () => void) => (timers.set(next, handler), next++),
  };
  const runFrames = () => frames.splice(0).forEach((f) => f(16));
  const runTimer = (id: number) => timers.get(id)?.();
  const activity = () => (win as unknown as { __pemoActivity: PageActivity }).__pemoActivity;
  return { win: win as unknown as Window & typeof globalThis, runFrames, runTimer, activity };
}

describe('page activity counts', () => {
  it('counts frame and timer callbacks when they run, not when they are asked for, and passes their arguments on', () => {
    const { win, runFrames, runTimer, activity } = manualWindow();
    countPageCallbacks(win);
    const seen: unknown[] = [];
    win.requestAnimationFrame((time) => seen.push(time));
    const once = win.setTimeout((value: unknown) => seen.push(value), 10, 'late');
    const every = win.setInterval(() => seen.push('tick'), 10);
    expect(activity()).toMatchObject({ animationFrames: 0, timers: 0 });
    runFrames();
    runTimer(once);
    runTimer(every);
    runTimer(every);
    expect(activity()).toMatchObject({ animationFrames: 1, timers: 3, canvasDraws: 0, stageRenders: 0 });
    expect(seen).toEqual([16, 'late', 'tick', 'tick']);
  });
});
