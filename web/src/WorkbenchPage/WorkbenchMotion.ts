// The workbench's own motion machine: the page's activity samples turn the character between
// typing, dancing, cooling down, browsing and dozing; buttons, touches and the panel hold a state
// for a while. The companion engine gets every sample after it, perched only while peeking.
import { peekIdleTimeoutMs, type BurstKind, type KeyStrike, type MotionState } from '../PemoCharacter';
import type { CompanionSample } from '../host';
import { burstOf, buttonHoldMs } from './manualHolds';

// Keys after a longer pause start a new run.
const RUN_GAP_MS = 2500;
const DANCE_AFTER_RUN_MS = 12_000;
const DANCE_COOLDOWN_MS = 25_000;
const TYPING_SETTLE = { sinceKeyMs: 750, inStateMs: 800 };
const DANCE_SETTLE = { sinceKeyMs: 1000, inStateMs: 5000 };
const COOLDOWN_MS = 1450;
const BROWSING_MS = 5000;
const BROWSE_AFTER = { sinceKeyMs: 2200, inStateMs: 1500 };
const SLEEP_AFTER_IDLE_MS = 90_000;
const WAKE_BELOW_IDLE_MS = 1500;

export interface WorkbenchKeyStrike extends KeyStrike {
  kpm: number;
}

export interface WorkbenchView {
  motion: MotionState;
  keyStrike: WorkbenchKeyStrike | null;
  copiedPulseSeq: number;
  particleBurst: { kind: BurstKind; seq: number } | null;
  bubble: string | null;
}

export interface CompanionFeed {
  sample(sample: CompanionSample): void;
  interrupt(): void;
}

export class WorkbenchMotion {
  private view: WorkbenchView = { motion: 'idle', keyStrike: null, copiedPulseSeq: 0, particleBurst: null, bubble: null };
  private overrideUntil = 0;
  private strikeSerial = 0;
  private particleSerial = 0;
  private nextHand: 'left' | 'right' = 'left';
  private lastKeyAt = 0;
  private runStart = 0;
  private danceCooldownUntil = 0;
  private stateEnteredAt: number;
  private holdTimer: ReturnType<typeof setTimeout> | null = null;

  constructor(
    private readonly companion: CompanionFeed,
    private readonly changed: (view: WorkbenchView) => void,
    private readonly now: () => number = Date.now,
  ) {
    this.stateEnteredAt = now();
  }

  get current(): WorkbenchView {
    return this.view;
  }

  /** The companion waits while a hold runs; a peeking hold is the companion's own stage. */
  blocked(): boolean {
    return this.overrideUntil > this.now() && this.view.motion !== 'peeking';
  }

  sample(sample: CompanionSample, wheel: boolean): void {
    const now = this.now();
    const before = this.view.motion;
    const sinceKey = now - this.lastKeyAt;
    const keys = sample.count > 0;
    if (keys) {
      if (sinceKey > RUN_GAP_MS) this.runStart = now;
      this.lastKeyAt = now;
    }
    const next = before === 'peeking' ? this.peekingStep(sample, now) : this.activeStep(sample, wheel, before, sinceKey, now);
    if (next !== before) this.enter(next, now);
    this.companion.sample({ ...sample, perched: this.view.motion === 'peeking' });
  }

  /** Holds a state for `ms` (a peeking hold lasts until the machine leaves it). */
  hold(state: MotionState, ms: number, bubble: string | null): void {
    const now = this.now();
    this.clearHoldTimer();
    this.companion.interrupt();
    this.overrideUntil = now + ms;
    this.stateEnteredAt = now;
    const burst = burstOf(state);
    const pulse = burst === 'confetti' ? 1 : 0;
    this.update({
      motion: state,
      bubble,
      particleBurst: burst ? { kind: burst, seq: ++this.particleSerial } : this.view.particleBurst,
      copiedPulseSeq: this.view.copiedPulseSeq + pulse,
    });
    if (state === 'peeking') return;
    this.holdTimer = setTimeout(() => this.endHold(), ms);
  }

  pressButton(state: MotionState): void {
    if (state === 'peeking') this.lastKeyAt = this.now();
    this.hold(state, buttonHoldMs(state), null);
  }

  /** The sampler stopped (blur, hidden tab, password focus, switch off). */
  cancel(): void {
    this.companion.interrupt();
    this.lastKeyAt = 0;
    this.runStart = 0;
    if (this.blocked()) return;
    if (this.view.motion !== 'idle') this.enter('idle', this.now());
  }

  copied(): void {
    if (this.view.motion !== 'peeking') this.update({ copiedPulseSeq: this.view.copiedPulseSeq + 1 });
  }

  dispose(): void {
    this.clearHoldTimer();
  }

  private peekingStep(sample: CompanionSample, now: number): MotionState {
    if (now - this.lastKeyAt >= peekIdleTimeoutMs) return 'idle';
    if (sample.count > 0) this.strike(sample, 'peeking');
    return 'peeking';
  }

  private activeStep(sample: CompanionSample, wheel: boolean, t: MotionState, sinceKey: number, now: number): MotionState {
    if (now < this.overrideUntil) return t;
    const inState = now - this.stateEnteredAt;
    if (sample.count > 0) {
      if (t === 'dancing') return 'dancing';
      if (now - this.runStart >= DANCE_AFTER_RUN_MS && now >= this.danceCooldownUntil) return 'dancing';
      this.strike(sample, 'typing');
      return 'typing';
    }
    if (t === 'typing' && sinceKey >= TYPING_SETTLE.sinceKeyMs && inState >= TYPING_SETTLE.inStateMs) return 'cooldown';
    if (t === 'dancing' && sinceKey >= DANCE_SETTLE.sinceKeyMs && inState >= DANCE_SETTLE.inStateMs) {
      this.danceCooldownUntil = now + DANCE_COOLDOWN_MS;
      return 'cooldown';
    }
    if (t === 'cooldown' && inState >= COOLDOWN_MS) return 'idle';
    if (t === 'browsing' && inState >= BROWSING_MS) return 'idle';
    if (t === 'idle' && wheel && sinceKey >= BROWSE_AFTER.sinceKeyMs && inState >= BROWSE_AFTER.inStateMs) return 'browsing';
    if (t === 'idle' && sample.idleMs >= SLEEP_AFTER_IDLE_MS) return 'sleepy';
    if (t === 'sleepy' && sample.idleMs < WAKE_BELOW_IDLE_MS) return 'idle';
    return t;
  }

  private strike(sample: CompanionSample, state: MotionState): void {
    const hand = this.nextHand;
    this.nextHand = hand === 'left' ? 'right' : 'left';
    const kpm = Math.round((sample.count * 60_000) / sample.elapsedMs);
    this.update({ keyStrike: { hand, seq: ++this.strikeSerial, kpm, state } });
  }

  private endHold(): void {
    this.holdTimer = null;
    this.overrideUntil = 0;
    this.stateEnteredAt = this.now();
    this.update({ motion: 'idle', bubble: null });
  }

  private enter(state: MotionState, now: number): void {
    this.stateEnteredAt = now;
    this.update({ motion: state });
  }

  private clearHoldTimer(): void {
    if (this.holdTimer !== null) clearTimeout(this.holdTimer);
    this.holdTimer = null;
  }

  private update(change: Partial<WorkbenchView>): void {
    this.view = { ...this.view, ...change };
    this.changed(this.view);
  }
}
