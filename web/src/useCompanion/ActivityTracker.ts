// Turns activity samples into frames: keys per second from ten 100 ms bins, typing runs, quiet
// time and the length of the desktop session. Samples out of order or malformed change nothing.
import type { CompanionSample } from '../host';
import type { CompanionThresholds } from '../companionData';
import type { ActivityFrame } from './companionTypes';

const BIN_COUNT = 10;
const BIN_MS = 100;
const MAX_KEYS_PER_SAMPLE = 64;
const MAX_KEYS_PER_BIN = 64;
const MAX_RUN_KEYS = 65535;
const MAX_SAMPLE_SPAN_MS = 2000;
const MAX_SAMPLE_GAP_MS = 30000;

function isValidSample(sample: unknown): sample is CompanionSample {
  if (sample === null || typeof sample !== 'object') return false;
  const s = sample as Record<string, unknown>;
  return (
    isCount(s.seq) &&
    isCount(s.count) &&
    isDuration(s.elapsedMs) &&
    isDuration(s.idleMs) &&
    typeof s.perched === 'boolean' &&
    typeof s.targetChanged === 'boolean' &&
    typeof s.enabled === 'boolean'
  );
}

function isCount(value: unknown): value is number {
  return Number.isSafeInteger(value) && (value as number) >= 0;
}

function isDuration(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value) && value >= 0;
}

export class ActivityTracker {
  private thresholds: CompanionThresholds;
  private readonly binTicks = new Array<number>(BIN_COUNT).fill(-Infinity);
  private readonly binCounts = new Array<number>(BIN_COUNT).fill(0);
  private lastSeq = -1;
  private previousAt: number | null = null;
  private previousPerch: boolean | null = null;
  private quietSince = 0;
  private lastKeyAt: number | null = null;
  private runStartedAt = 0;
  private runCount = 0;
  private sessionStartedAt: number | null = null;
  private lastDesktopActivity: number | null = null;

  constructor(thresholds: CompanionThresholds) {
    this.thresholds = thresholds;
  }

  setThresholds(thresholds: CompanionThresholds): void {
    this.thresholds = thresholds;
  }

  /** Forgets the keys: no run, empty bins, quiet from `t`. */
  resetKeyboard(t: number): void {
    this.binTicks.fill(-Infinity);
    this.binCounts.fill(0);
    this.lastKeyAt = null;
    this.runStartedAt = 0;
    this.runCount = 0;
    this.quietSince = t;
  }

  /** Forgets keys, perch and session; the sample order is kept, so old samples stay refused. */
  reset(): void {
    this.resetKeyboard(0);
    this.previousPerch = null;
    this.forgetSession();
  }

  /** Length of the desktop session at `now`, given the idle time and whether there was input. */
  desktopSession(now: number, idle: number, active: boolean): number {
    if (idle >= this.thresholds.breakResetMs) {
      this.forgetSession();
      return 0;
    }
    const last = Math.max(0, now - idle);
    if (this.sessionStartedAt === null || this.lastDesktopActivity === null) {
      if (active) this.sessionStartedAt = this.lastDesktopActivity = last;
      return 0;
    }
    if (last - this.lastDesktopActivity >= this.thresholds.breakResetMs) this.sessionStartedAt = this.lastDesktopActivity = last;
    this.lastDesktopActivity = Math.max(last, this.lastDesktopActivity);
    return this.lastDesktopActivity - this.sessionStartedAt;
  }

  push(sample: CompanionSample, at: number): ActivityFrame | null {
    if (!isValidSample(sample) || !isDuration(at) || sample.seq <= this.lastSeq) return null;
    if (this.previousAt !== null && at < this.previousAt) return null;
    const prev = this.previousAt;
    const discontinuity = sample.elapsedMs > MAX_SAMPLE_SPAN_MS || (prev !== null && at - prev >= MAX_SAMPLE_GAP_MS);
    this.lastSeq = sample.seq;
    this.previousAt = at;

    if (discontinuity || !sample.enabled) this.reset();
    if (this.previousPerch !== sample.perched || sample.targetChanged) this.resetKeyboard(at);
    this.previousPerch = sample.enabled ? sample.perched : null;

    const live = sample.enabled && !discontinuity;
    const count = live ? Math.min(sample.count, MAX_KEYS_PER_SAMPLE) : 0;
    const idle = !sample.enabled ? 0 : count > 0 ? Math.min(sample.idleMs, sample.elapsedMs) : sample.idleMs;
    const tick = Math.floor(at / BIN_MS);
    const newRun = count > 0 && this.takeKeys(count, Math.max(0, prev ?? 0, at - idle), tick);

    const quietMs = Math.max(0, at - this.quietSince);
    const runLive = this.lastKeyAt !== null && quietMs <= this.thresholds.comboGapMs;
    const sessionMs = live ? this.desktopSession(at, idle, count > 0 || idle <= sample.elapsedMs) : 0;
    return {
      ...sample,
      count,
      idleMs: idle,
      rateHz: this.keysSince(tick),
      newRun,
      discontinuity,
      quietMs,
      sessionMs,
      streak: runLive ? this.runCount : 0,
      sustainedMs: runLive && this.lastKeyAt !== null ? this.lastKeyAt - this.runStartedAt : 0,
    };
  }

  // Books `count` keys struck at `keyAt`; answers whether they began a new run.
  private takeKeys(count: number, keyAt: number, tick: number): boolean {
    const newRun = this.lastKeyAt === null || keyAt - this.lastKeyAt > this.thresholds.comboGapMs;
    if (newRun) {
      this.runCount = 0;
      this.runStartedAt = keyAt;
    }
    this.lastKeyAt = this.quietSince = keyAt;
    this.runCount = Math.min(MAX_RUN_KEYS, this.runCount + count);
    const keyTick = Math.floor(keyAt / BIN_MS);
    if (keyTick > tick - BIN_COUNT) {
      const bin = keyTick % BIN_COUNT;
      if (this.binTicks[bin] !== keyTick) {
        this.binTicks[bin] = keyTick;
        this.binCounts[bin] = 0;
      }
      this.binCounts[bin] = Math.min(MAX_KEYS_PER_BIN, this.binCounts[bin] + count);
    }
    return newRun;
  }

  private keysSince(tick: number): number {
    let keys = 0;
    for (let bin = 0; bin < BIN_COUNT; bin += 1) if (this.binTicks[bin] > tick - BIN_COUNT) keys += this.binCounts[bin];
    return keys;
  }

  private forgetSession(): void {
    this.sessionStartedAt = null;
    this.lastDesktopActivity = null;
  }
}
