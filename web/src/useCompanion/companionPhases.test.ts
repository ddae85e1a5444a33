import { describe, expect, it } from 'vitest';
import { defaultCompanionProfile } from '../companionData';
import { classifyPhase, isNightHour } from './companionPhases';
import type { ActivityFrame, CompanionPhase } from './companionTypes';

const thresholds = defaultCompanionProfile.thresholds;

function frame(patch: Partial<ActivityFrame>): ActivityFrame {
  return {
    seq: 1,
    count: 0,
    elapsedMs: 250,
    idleMs: 0,
    perched: true,
    targetChanged: false,
    enabled: true,
    rateHz: 0,
    newRun: false,
    discontinuity: false,
    quietMs: 0,
    sessionMs: 0,
    streak: 0,
    sustainedMs: 0,
    ...patch,
  };
}

describe('classifyPhase with the default thresholds', () => {
  it.each<[string, Partial<ActivityFrame>, CompanionPhase, CompanionPhase]>([
    ['the first key of a run', { count: 1, streak: 1, rateHz: 1 }, 'ready', 'tap'],
    ['the second key', { count: 1, streak: 2, rateHz: 2 }, 'tap', 'tap'],
    ['the third key at 5 keys/s', { count: 1, streak: 3, rateHz: 5 }, 'tap', 'run'],
    ['the third key at 6 keys/s', { count: 1, streak: 3, rateHz: 6 }, 'tap', 'burst'],
    ['a run 17,999 ms long', { count: 1, streak: 40, rateHz: 6, sustainedMs: 17_999 }, 'burst', 'burst'],
    ['a run 18,000 ms long', { count: 1, streak: 40, rateHz: 2, sustainedMs: 18_000 }, 'run', 'sustain'],
    ['no keys inside a live run', { streak: 5, quietMs: 400 }, 'burst', 'burst'],
    ['no keys, run lapsed at 651 ms', { quietMs: 651 }, 'burst', 'ready'],
    ['no keys for 1999 ms', { quietMs: 1999 }, 'run', 'ready'],
    ['no keys for 2000 ms', { quietMs: 2000 }, 'run', 'pause'],
    ['no keys for 5999 ms', { quietMs: 5999 }, 'pause', 'pause'],
    ['no keys for 6000 ms', { quietMs: 6000 }, 'pause', 'rest'],
    ['a live streak seen from a non-typing phase', { streak: 2, quietMs: 300 }, 'pause', 'ready'],
  ])('%s → %s', (_what, patch, current, expected) => {
    expect(classifyPhase(frame(patch), current, thresholds)).toBe(expected);
  });
});

describe('isNightHour', () => {
  const hours = Array.from({ length: 24 }, (_, hour) => hour);
  it.each([
    { nightStart: 22, nightEnd: 6, night: [22, 23, 0, 1, 2, 3, 4, 5] },
    { nightStart: 1, nightEnd: 5, night: [1, 2, 3, 4] },
    { nightStart: 5, nightEnd: 5, night: [] },
  ])('night $nightStart → $nightEnd', ({ nightStart, nightEnd, night }) => {
    const limits = { ...thresholds, nightStart, nightEnd };
    expect(hours.filter((hour) => isNightHour(hour, limits)).sort((a, b) => a - b)).toEqual([...night].sort((a, b) => a - b));
  });

  it.each([Number.NaN, -1, 24, 23.5, Number.POSITIVE_INFINITY])('hour %s is never night', (hour) => {
    expect(isNightHour(hour, thresholds)).toBe(false);
  });
});
