// Turns the page's own key, IME and pointer events into activity samples, the same records the
// back end sends the desktop pet, so the companion engine can run in a plain browser.
import type { CompanionSample } from '../host';

// One flush window never reports more keys than a fast typist makes in it.
const MAX_KEYS_PER_FLUSH = 12;
// A composition that starts this soon after a key was opened by that key, not typed with it.
const COMPOSITION_TAKE_BACK_MS = 32;
// A longer gap between flushes means the tab was throttled: its keys are stale.
const STALE_FLUSH_GAP_MS = 2000;

export interface SampledKey {
  repeat: boolean;
  isComposing: boolean;
  metaKey: boolean;
  altKey: boolean;
  ctrlKey: boolean;
  key: string;
  location: number;
}

const LEFT_OR_RIGHT = new Set([1, 2]);

function isCountedKey(event: SampledKey): boolean {
  if (event.repeat || event.isComposing || event.metaKey || event.altKey || event.ctrlKey) return false;
  return !(event.key === 'Shift' && LEFT_OR_RIGHT.has(event.location));
}

export class KeySampler {
  private count = 0;
  private pointerActive = false;
  private compositionCandidateUntil = -Infinity;
  private lastFlush: number;
  private activeAt: number;
  private seq = 0;

  constructor(now: number) {
    this.lastFlush = now;
    this.activeAt = now;
  }

  key(event: SampledKey, now: number): void {
    this.compositionCandidateUntil = -Infinity;
    if (!isCountedKey(event) || this.count >= MAX_KEYS_PER_FLUSH) return;
    this.count += 1;
    this.compositionCandidateUntil = now + COMPOSITION_TAKE_BACK_MS;
  }

  startComposition(now: number): void {
    if (now <= this.compositionCandidateUntil && this.count > 0) this.count -= 1;
    this.compositionCandidateUntil = -Infinity;
  }

  committedComposition(): void {
    this.count = Math.min(MAX_KEYS_PER_FLUSH, this.count + 1);
  }

  pointer(): void {
    this.pointerActive = true;
  }

  reset(now: number): void {
    this.lastFlush = now;
    this.activeAt = now;
    this.count = 0;
    this.pointerActive = false;
    this.compositionCandidateUntil = -Infinity;
  }

  flush(now: number, perched: boolean): CompanionSample {
    const elapsedMs = Math.max(1, Math.round(now - this.lastFlush));
    if (elapsedMs > STALE_FLUSH_GAP_MS) this.reset(now);
    if (this.count > 0 || this.pointerActive) this.activeAt = now;
    this.seq += 1;
    const sample: CompanionSample = {
      seq: this.seq,
      count: this.count,
      elapsedMs,
      idleMs: Math.round(now - this.activeAt),
      perched,
      targetChanged: false,
      enabled: true,
    };
    this.count = 0;
    this.pointerActive = false;
    this.lastFlush = now;
    this.compositionCandidateUntil = -Infinity;
    return sample;
  }
}
