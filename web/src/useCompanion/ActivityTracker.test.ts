import { describe, expect, it } from 'vitest';
import { SampleFeed } from '../testing/companionScript';
import { defaultCompanionProfile } from '../companionData';
import { type CompanionSample } from '../host';
import { ActivityTracker } from './ActivityTracker';

const thresholds = defaultCompanionProfile.thresholds;

function tracked() {
  const tracker = new ActivityTracker(thresholds);
  const feed = new SampleFeed();
  const push = (fields: Partial<CompanionSample> = {}, advanceMs = 250) => {
    const { sample, at } = feed.next(fields, advanceMs);
    return tracker.push(sample, at);
  };
  return { tracker, feed, push };
}

describe('ActivityTracker: discontinuities', () => {
  it.each([
    { what: 'a sample covering 2000 ms', elapsedMs: 2000, gap: 2000, broken: false },
    { what: 'a sample covering 2001 ms', elapsedMs: 2001, gap: 2001, broken: true },
    { what: 'samples 29,999 ms apart', elapsedMs: 250, gap: 29_999, broken: false },
    { what: 'samples 30,000 ms apart', elapsedMs: 250, gap: 30_000, broken: true },
  ])('$what: discontinuity $broken', ({ elapsedMs, gap, broken }) => {
    const { push } = tracked();
    push({ count: 3 });
    const frame = push({ count: 2, elapsedMs }, gap)!;
    expect(frame.discontinuity).toBe(broken);
    // Keys of a broken sample are not counted and the run restarts.
    expect(frame.count).toBe(broken ? 0 : 2);
    expect(frame.streak).toBe(broken ? 0 : gap <= thresholds.comboGapMs ? 5 : 2);
  });
});

describe('ActivityTracker: keys', () => {
  it('takes at most 64 keys from a sample, and a bin never holds more than 64', () => {
    const { push } = tracked();
    const first = push({ count: 80 })!;
    expect(first.count).toBe(64);
    expect(first.rateHz).toBe(64);
    // Same 100 ms bin: the next sample's keys land on the full bin.
    const second = push({ count: 30, elapsedMs: 20 }, 20)!;
    expect(second.rateHz).toBe(64);
    expect(second.streak).toBe(94);
  });

  it('forgets keys older than one second', () => {
    const { push } = tracked();
    push({ count: 5 });
    expect(push({ count: 2 }, 500)!.rateHz).toBe(7);
    expect(push({ count: 1 }, 600)!.rateHz).toBe(3);
    expect(push({}, 1000)!.rateHz).toBe(0);
  });

  it.each([
    { gap: 650, newRun: false, streak: 2 },
    { gap: 651, newRun: true, streak: 1 },
  ])('keys $gap ms apart: new run $newRun', ({ gap, newRun, streak }) => {
    const { push } = tracked();
    expect(push({ count: 1 })!.newRun).toBe(true);
    const frame = push({ count: 1, elapsedMs: gap }, gap)!;
    expect(frame).toMatchObject({ newRun, streak });
  });

  it('places keys at the time of the last input inside the sample', () => {
    const { tracker, feed } = tracked();
    const first = feed.next({ count: 1 });
    tracker.push(first.sample, first.at);
    // 400 ms later a key struck 300 ms before the sample: 100 ms after the previous key.
    const second = feed.next({ count: 1, idleMs: 300, elapsedMs: 400 }, 400);
    const frame = tracker.push(second.sample, second.at)!;
    expect(frame).toMatchObject({ quietMs: 300, sustainedMs: 100, streak: 2, idleMs: 300 });
  });

  it('keeps the run while it is live and drops it after the combo gap', () => {
    const { push } = tracked();
    push({ count: 2 });
    expect(push({}, 600)!).toMatchObject({ streak: 2, quietMs: 600 });
    expect(push({}, 51)!).toMatchObject({ streak: 0, sustainedMs: 0, quietMs: 651 });
  });

  it('starts again from a perch change or a new target', () => {
    const { push } = tracked();
    push({ count: 2 });
    expect(push({ count: 1, targetChanged: true })!).toMatchObject({ streak: 1, rateHz: 1 });
    expect(push({ count: 1, perched: false })!).toMatchObject({ streak: 1, rateHz: 1 });
  });

  it('counts nothing from a disabled sample and starts afresh after it', () => {
    const { push } = tracked();
    push({ count: 4 });
    expect(push({ count: 4, enabled: false })!).toMatchObject({ count: 0, idleMs: 0, streak: 0, sessionMs: 0 });
    expect(push({ count: 1 })!).toMatchObject({ streak: 1, newRun: true });
  });
});

describe('ActivityTracker: refused samples', () => {
  const good: CompanionSample = { seq: 5, count: 1, elapsedMs: 250, idleMs: 0, perched: true, targetChanged: false, enabled: true };
  it.each([
    ['seq not above the last', { seq: 4 }, 20_000],
    ['seq equal to the last', { seq: 5 }, 20_000],
    ['seq not an integer', { seq: 6.5 }, 20_000],
    ['seq unsafe', { seq: 2 ** 53 }, 20_000],
    ['negative count', { seq: 6, count: -1 }, 20_000],
    ['NaN elapsedMs', { seq: 6, elapsedMs: Number.NaN }, 20_000],
    ['infinite idleMs', { seq: 6, idleMs: Number.POSITIVE_INFINITY }, 20_000],
    ['flag not a boolean', { seq: 6, perched: 1 }, 20_000],
    ['pushed before the previous sample', { seq: 6 }, 9_999],
    ['pushed at a negative time', { seq: 6 }, -1],
    ['pushed at NaN', { seq: 6 }, Number.NaN],
  ] as Array<[string, Record<string, unknown>, number]>)('%s', (_what, patch, at) => {
    const tracker = new ActivityTracker(thresholds);
    tracker.push(good, 10_000);
    expect(tracker.push({ ...good, ...patch } as CompanionSample, at)).toBeNull();
    // Nothing changed: the next proper sample continues the run.
    expect(tracker.push({ ...good, seq: 7 }, 10_250)!.streak).toBe(2);
  });

  it.each([null, undefined, 'sample', 42, {}])('refuses %j without throwing', (value) => {
    expect(new ActivityTracker(thresholds).push(value as unknown as CompanionSample, 0)).toBeNull();
  });
});

describe('ActivityTracker: desktop session', () => {
  const breakResetMs = thresholds.breakResetMs;

  it('starts with the first input, grows with activity, and ends after a long idle', () => {
    const tracker = new ActivityTracker(thresholds);
    expect(tracker.desktopSession(1000, 0, true)).toBe(0);
    expect(tracker.desktopSession(61_000, 0, true)).toBe(60_000);
    // Idle for less than the reset: the session holds at its last activity.
    expect(tracker.desktopSession(121_000, 60_000, false)).toBe(60_000);
    expect(tracker.desktopSession(500_000, breakResetMs, false)).toBe(0);
    expect(tracker.desktopSession(501_000, 0, false)).toBe(0);
  });

  it('restarts when activity resumes a whole reset period after the last', () => {
    const tracker = new ActivityTracker(thresholds);
    tracker.desktopSession(0, 0, true);
    tracker.desktopSession(100_000, 0, true);
    expect(tracker.desktopSession(100_000 + breakResetMs, 0, true)).toBe(0);
  });
});
