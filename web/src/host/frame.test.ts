import { describe, expect, it } from 'vitest';
import { FRAME_NOTICE_INTERVAL_MS, throttledNotices, type NoticeClock } from './frame';

// A clock the test moves by hand; `later` runs its callbacks as time passes them.
function manualClock() {
  let now = 0;
  const due: Array<{ at: number; fn: () => void }> = [];
  const clock: NoticeClock = { now: () => now, later: (fn, ms) => void due.push({ at: now + ms, fn }) };
  const advance = (ms: number) => {
    const end = now + ms;
    for (let next = due.findIndex((d) => d.at <= end); next >= 0; next = due.findIndex((d) => d.at <= end)) {
      const { at, fn } = due.splice(next, 1)[0];
      now = at;
      fn();
    }
    now = end;
  };
  return { clock, advance, pending: () => due.length };
}

function notices() {
  const manual = manualClock();
  const told: number[] = [];
  const frame = throttledNotices(() => told.push(manual.clock.now()), manual.clock);
  return { ...manual, told, frame };
}

describe('frame notices to the desktop host', () => {
  it('tells the first frame at once', () => {
    const { frame, told } = notices();
    frame();
    expect(told).toEqual([0]);
  });

  it('folds a burst of frames into one notice at the end of the interval, the last frame included', () => {
    const { frame, told, advance } = notices();
    frame();
    for (let t = 0; t < 10; t += 1) {
      advance(16);
      frame();
    }
    expect(told).toEqual([0]);
    advance(FRAME_NOTICE_INTERVAL_MS);
    expect(told).toEqual([0, FRAME_NOTICE_INTERVAL_MS]);
  });

  it('an animation at 60 frames a second is told at most once per interval', () => {
    const { frame, told, advance } = notices();
    for (let t = 0; t < 3000; t += 16) {
      frame();
      advance(16);
    }
    expect(told.length).toBeLessThanOrEqual(3000 / FRAME_NOTICE_INTERVAL_MS + 1);
    told.slice(1).forEach((at, i) => expect(at - told[i]).toBeGreaterThanOrEqual(FRAME_NOTICE_INTERVAL_MS));
  });

  it('a still page tells nothing more, and a frame after a quiet spell is told at once', () => {
    const { frame, told, advance, pending } = notices();
    frame();
    advance(5000);
    expect(told).toEqual([0]);
    expect(pending()).toBe(0);
    frame();
    expect(told).toEqual([0, 5000]);
  });
});
