// Guards the back end's samples before the engine sees them: order by sequence number, freshness
// of the observation stamp, samples observed before an interrupt, and jumps of the wall clock.
import type { CompanionSample } from '../host';
import { isFreshObservation } from './isFreshObservation';

const CLOCK_JUMP_MS = 1000;

export interface SampleReceipt {
  /** The engine must be reset as an interrupt would. */
  reset: boolean;
  /** Page-clock time the sample was observed at, or null when it must not be fed. */
  at: number | null;
}

const IGNORED: SampleReceipt = { reset: false, at: null };

export class SampleReceiver {
  private seq = -1;
  private barrier = -Infinity;
  private stale = false;
  private offset: number | null = null;

  /** `event` is the payload as it arrived: anything that is not a sample event is ignored. */
  receive(event: unknown, wallNowMs: number, pageNowMs: number): SampleReceipt {
    const sample = readSample(event);
    if (sample === null || !Number.isSafeInteger(sample.seq) || sample.seq <= this.seq) return IGNORED;
    this.seq = sample.seq;
    const offsetNow = wallNowMs - pageNowMs;
    const jumped = this.offset !== null && Math.abs(this.offset - offsetNow) > CLOCK_JUMP_MS;
    if (jumped) this.barrier = -Infinity;
    this.offset = offsetNow;

    const observedAtMs = (event as { observedAtMs?: unknown }).observedAtMs as number;
    if (!isFreshObservation(observedAtMs, wallNowMs) || observedAtMs < this.barrier) {
      // Only the first stale sample after fresh ones resets; the rest are dropped quietly.
      const reset = !this.stale;
      this.stale = true;
      return { reset, at: null };
    }
    this.stale = false;
    return { reset: jumped, at: Math.max(0, pageNowMs - Math.max(0, wallNowMs - observedAtMs)) };
  }

  /** Samples observed before `wallNowMs` no longer count. */
  interrupt(wallNowMs: number): void {
    this.barrier = wallNowMs;
    this.stale = true;
  }
}

function readSample(event: unknown): Pick<CompanionSample, 'seq'> | null {
  if (event === null || typeof event !== 'object') return null;
  const sample = (event as { sample?: unknown }).sample;
  return sample !== null && typeof sample === 'object' ? (sample as Pick<CompanionSample, 'seq'>) : null;
}
