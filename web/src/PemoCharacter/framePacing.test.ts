import { describe, expect, it } from 'vitest';
import { backingRatio, frameIntervalMs, isCastingOrThinking, stepSeconds, tickDue } from './framePacing';
import { FaceTileScratch } from './FramePainter';
import type { SpriteSheet } from './sheetLoader';

describe('frame pacing', () => {
  const quiet = { reducedMotion: false, castingOrThinking: false, continuous: false, quietLoop: false };
  it.each([
    [{ reducedMotion: true, castingOrThinking: true }, 125],
    [{ castingOrThinking: true }, 1000 / 60],
    [{ continuous: true, quietLoop: true }, 1000 / 60],
    [{ quietLoop: true }, 1000 / 15],
    [{}, 1000 / 30],
  ])('%o → %s ms', (change, interval) => {
    expect(frameIntervalMs({ ...quiet, ...change })).toBe(interval);
  });

  it('processes a tick from the interval less 1 ms', () => {
    expect([tickDue(32.3, 1000 / 30), tickDue(32.4, 1000 / 30)]).toEqual([false, true]);
  });

  it.each([[1, 1], [2, 2], [3, 3], [4, 3], [undefined, 2], [0, 2], [Number.NaN, 2], [1.5, 1.5]])('ratio %s → %s', (dpr, d) => {
    expect(backingRatio(dpr)).toBe(d);
  });

  it('clamps the step to 1..125 ms', () => {
    expect([stepSeconds(0), stepSeconds(16), stepSeconds(900)]).toEqual([0.001, 0.016, 0.125]);
  });

  it('counts casting, thinking clips and the magic wall loop as casting or thinking', () => {
    expect(['magic_cast_end', 'thinking_to_happy', 'peeking_magic_loop', 'happy_loop'].map((c) => isCastingOrThinking(false, c))).toEqual([true, true, true, false]);
    expect(isCastingOrThinking(true, 'idle_loop')).toBe(true);
  });
});

describe('face tile scratch buffer', () => {
  it('is rebuilt only for a new mask, mood or face sheet, never for a gaze change', () => {
    const sheet = {} as SpriteSheet;
    const scratch = new FaceTileScratch();
    expect(scratch.needsRebuild(4, 0, sheet)).toBe(true);
    expect(scratch.needsRebuild(4, 0, sheet)).toBe(false);
    expect(scratch.needsRebuild(5, 0, sheet)).toBe(true);
    expect(scratch.needsRebuild(5, 2, sheet)).toBe(true);
    expect(scratch.needsRebuild(5, 2, {} as SpriteSheet)).toBe(true);
    expect(scratch.rebuilds).toBe(4);
  });
});
