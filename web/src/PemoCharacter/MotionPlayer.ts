// The renderer's motion clock: which clip plays, at which frame position, what is queued behind it,
// and how key strikes, the wall pose and casting drive the perched and typing loops. Pure: the
// renderer calls it once per tick with the elapsed time and what it knows about the sheets.
import { clipSpecOf, isPerchedLoop, mainClipOf, PERCHED_LOOP_FRAMES, type MotionState } from './motionCatalogue';
import { planTransition, type ClipEntry } from './transitionPlanner';

export type Hand = 'left' | 'right';
export type TapHand = Hand | 'both';

export interface KeyStrike {
  seq: number;
  hand: Hand;
  state: string;
}

export interface WallPose {
  clip: string;
  speed: number;
  fallbackClip: string;
  gesture?: string | null;
  serial?: number;
  durationMs?: number;
}

export interface TickContext {
  dt: number;
  now: number;
  sheetResident: boolean;
  casting: boolean;
  interactive: boolean;
  reduced: boolean;
  degraded: boolean;
  wallPose: WallPose | null;
}

export type StrikeEffect = { kind: 'wall'; sparkX: number } | { kind: 'paw'; hand: Hand } | null;

// A missing sheet freezes the last frame this long before a fallback is drawn.
export const SHEET_HOLD_MS = 420;
const WALL_RECENT_MS = 900;
const WALL_TAP_GAP_MS = 45;
const BOTH_PAWS_MS = 34;
const WIND_FPS = 200;

const WALL_TAPS: Record<TapHand, { from: number; to: number; sparkX: number }> = {
  both: { from: 17, to: 22.85, sparkX: 94 },
  left: { from: 1, to: 7.85, sparkX: 80.5 },
  right: { from: 9, to: 15.85, sparkX: 107.5 },
};
const TYPING_TAPS: Record<Hand, { from: number; to: number }> = { left: { from: 0, to: 3.95 }, right: { from: 8, to: 11.95 } };

export class MotionPlayer {
  state: MotionState;
  current: ClipEntry;
  clipStartMs: number;
  queue: ClipEntry[] = [];
  position = 0;
  bounce = 0;
  private lastStrikeSeq = 0;
  private lastWallHand: TapHand = 'right';
  private lastWallStrikeMs = 0;
  private nextWallTapAtMs = 0;
  private wallTapEnd: number | null = null;
  private typingTapEnd: number | null = null;
  private pendingTypingHand: Hand | null = null;

  constructor(state: MotionState, clip: string, now: number) {
    this.state = state;
    this.current = { clip, speedMul: 1 };
    this.clipStartMs = now;
  }

  get perched(): boolean {
    return this.state === 'peeking' || this.current.clip.startsWith('peeking');
  }

  // Non-interactive use: one fixed clip from frame 0.
  showFixedClip(clip: string, now: number): void {
    this.startClip({ clip, speedMul: 1 }, now);
    this.queue = [];
  }

  changeState(to: MotionState, now: number): void {
    const from = this.state;
    if (to === from) return;
    this.state = to;
    if (from === 'peeking') this.lastWallStrikeMs = 0;
    const plan = planTransition(from, to);
    const clip = this.current.clip;
    if (to === 'peeking') this.pendingTypingHand = null;
    this.typingTapEnd = null;
    if (isPerchedLoop(clip) && to === 'peeking') {
      this.queue = [];
    } else if (clip === 'peeking_end' && to === 'peeking') {
      const q = Math.min(1, Math.max(0, this.position / 6));
      this.startClip({ clip: 'peeking_start', speedMul: 1.18 }, now);
      this.position = Math.max(1.2, (1 - q) * 6.5);
      this.queue = [{ clip: 'peeking_loop', speedMul: 1 }];
    } else if (isPerchedLoop(clip) && from === 'peeking' && !plan.preemptImmediate) {
      this.queue = plan.queue;
    } else if (plan.queue.length > 0) {
      this.startClip(plan.queue[0], now);
      this.queue = plan.queue.slice(1);
      if (plan.impulseBounce > 0) this.bounce = Math.max(this.bounce, plan.impulseBounce);
    }
  }

  keyStrike(strike: KeyStrike, now: number): StrikeEffect {
    if (strike.seq === this.lastStrikeSeq) return null;
    this.lastStrikeSeq = strike.seq;
    if (strike.state === 'peeking' || this.perched) return this.wallStrike(strike, now);
    this.bounce = 0.014;
    if (this.current.clip === 'typing_loop') this.startTypingTap(strike.hand);
    else this.pendingTypingHand = strike.hand;
    return { kind: 'paw', hand: strike.hand };
  }

  advance(ctx: TickContext): void {
    if (!ctx.sheetResident && ctx.now - this.clipStartMs < SHEET_HOLD_MS) return;
    const clip = this.current.clip;
    if (isPerchedLoop(clip)) this.advancePerched(ctx);
    else if (clip === 'typing_loop') this.advanceTyping(ctx.dt);
    else this.advancePlain(ctx);
  }

  private wallStrike(strike: KeyStrike, now: number): StrikeEffect {
    const sinceLast = now - this.lastWallStrikeMs;
    let hand: TapHand;
    if (this.lastWallStrikeMs > 0 && sinceLast < BOTH_PAWS_MS) hand = 'both';
    else if (strike.hand === this.lastWallHand) hand = strike.hand === 'left' ? 'right' : 'left';
    else hand = strike.hand;
    this.lastWallHand = hand;
    this.lastWallStrikeMs = now;
    const tap = WALL_TAPS[hand === 'both' || strike.seq % 9 === 0 ? 'both' : hand];
    if (isPerchedLoop(this.current.clip) && now >= this.nextWallTapAtMs) {
      this.current = { clip: 'peeking_loop', speedMul: 1 };
      this.position = tap.from;
      this.wallTapEnd = tap.to;
      this.nextWallTapAtMs = now + WALL_TAP_GAP_MS;
    }
    return { kind: 'wall', sparkX: tap.sparkX };
  }

  private startTypingTap(hand: Hand): void {
    const tap = TYPING_TAPS[hand];
    this.position = tap.from;
    this.typingTapEnd = tap.to;
  }

  private advancePerched(ctx: TickContext): void {
    const { dt, now } = ctx;
    const clip = this.current.clip;
    if (this.queue.length > 0) {
      if (this.windToSeam(dt, ctx.degraded)) this.startNext(now);
      return;
    }
    if (ctx.casting) {
      this.wallTapEnd = null;
      if (clip !== 'peeking_magic_loop') {
        if (this.windToSeam(dt, ctx.degraded)) this.switchPerched('peeking_magic_loop', 1);
      } else {
        this.position = (this.position + dt * 18) % PERCHED_LOOP_FRAMES;
      }
      return;
    }
    if (clip === 'peeking_magic_loop') {
      if (this.windToSeam(dt, ctx.degraded)) this.switchPerched('peeking_loop', 1);
      return;
    }
    const sinceStrike = now - this.lastWallStrikeMs;
    if (ctx.interactive && !ctx.reduced && this.lastWallStrikeMs > 0 && sinceStrike < WALL_RECENT_MS) {
      this.current = { clip: 'peeking_loop', speedMul: this.current.speedMul };
      if (this.wallTapEnd !== null) {
        this.position += dt * 32;
        if (this.position >= this.wallTapEnd) {
          this.position = 23;
          this.wallTapEnd = null;
        }
      } else {
        this.position = 23 + ((Math.max(23, this.position) - 23 + dt * 10.5) % 8.95);
      }
      return;
    }
    this.wallTapEnd = null;
    let target = { clip: ctx.wallPose?.clip ?? 'peeking_loop', speed: ctx.wallPose?.speed ?? 1 };
    if (ctx.interactive && !ctx.reduced && this.lastWallStrikeMs > 0 && target.clip !== 'peeking_rest_loop') {
      target = { clip: 'peeking_listen_loop', speed: 1.05 };
    }
    const next = this.position + dt * 8 * target.speed;
    this.position = next >= PERCHED_LOOP_FRAMES ? (ctx.degraded ? 0 : next % PERCHED_LOOP_FRAMES) : next;
    this.switchPerched(target.clip, target.speed);
  }

  private advanceTyping(dt: number): void {
    if (this.typingTapEnd !== null) {
      this.position += dt * 28;
      if (this.position >= this.typingTapEnd) this.typingTapEnd = null;
      return;
    }
    this.position = 4 + Math.max(0, (this.position - 4 + dt * 9.5) % 4);
  }

  private advancePlain(ctx: TickContext): void {
    const spec = clipSpecOf(this.current.clip);
    this.position += ctx.dt * spec.fps * this.current.speedMul;
    if (this.position < spec.frames) return;
    if (spec.loops && this.queue.length === 0) {
      this.position %= spec.frames;
      return;
    }
    if (this.queue.length > 0) {
      this.startNext(ctx.now);
      return;
    }
    this.startClip({ clip: mainClipOf('idle'), speedMul: 1 }, ctx.now);
    this.state = 'idle';
  }

  // Moves toward the common seam (frame 0) along the shorter way; true once there.
  private windToSeam(dt: number, degraded: boolean): boolean {
    const p = this.position;
    const distance = p < PERCHED_LOOP_FRAMES / 2 ? p : PERCHED_LOOP_FRAMES - p;
    const step = dt * WIND_FPS;
    if (degraded || distance <= step) {
      this.position = 0;
      return true;
    }
    this.position = p < PERCHED_LOOP_FRAMES / 2 ? p - step : p + step;
    return false;
  }

  private switchPerched(clip: string, speedMul: number): void {
    this.current = { clip, speedMul };
  }

  private startNext(now: number): void {
    const next = this.queue.shift()!;
    this.startClip(next, now);
    if (next.clip === 'typing_loop' && this.pendingTypingHand) {
      this.startTypingTap(this.pendingTypingHand);
      this.pendingTypingHand = null;
    }
  }

  private startClip(entry: ClipEntry, now: number): void {
    this.current = entry;
    this.clipStartMs = now;
    this.position = 0;
  }
}
