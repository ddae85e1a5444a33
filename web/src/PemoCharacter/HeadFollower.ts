// The little glowing star that floats above the character's head: it follows the head on a spring,
// reacts to key strikes, pats and combos, and appears and leaves with a short animation.
import { easeInCubic, easeOutBack, easeOutCubic } from './easing';
import type { HeadAnchor } from './headAnchors';

export type FollowerPhase = 'boot_wait' | 'spawning' | 'visible' | 'despawning' | 'hidden';

export interface FollowerView {
  phase: FollowerPhase;
  visible: boolean;
  x: number;
  y: number;
  scaleX: number;
  scaleY: number;
  rotDeg: number;
  alpha: number;
  strokeHex: string;
  glowRgba: string;
  flashRingProgress: number;
  emberProgress: number;
}

export interface FollowerContext {
  nowMs: number;
  clipName: string;
  motionState: string;
  castingOrThinking: boolean;
  farewell: boolean;
}

export interface FollowerStepInput extends FollowerContext {
  dt: number;
  head: HeadAnchor;
  perched: boolean;
  mirrorWalk: boolean;
  accentHex: string;
  reducedMotion: boolean;
}

const BOOT_DELAY_MS = 120;
export const SPAWN_MS = 460;
export const DESPAWN_MS = 320;
const FAR_PAST = -1e12;
const IDLE_STROKE = '#6EE0FC';

export function shouldHideFollower(ctx: Pick<FollowerContext, 'farewell' | 'motionState' | 'clipName'>): boolean {
  return (
    ctx.farewell ||
    ctx.motionState === 'sleepy' ||
    ctx.motionState === 'dizzy' ||
    ctx.clipName === 'sleepy_start' ||
    ctx.clipName === 'sleepy_loop' ||
    ctx.clipName === 'dizzy_single'
  );
}

// "#RRGGBB" with optional blanks and number sign; anything else is the default sky blue.
export function accentRgb(hex: string): [number, number, number] {
  const match = /^\s*#?([0-9a-fA-F]{6})\s*$/.exec(hex);
  if (!match) return [56, 189, 248];
  const value = parseInt(match[1], 16);
  return [(value >> 16) & 255, (value >> 8) & 255, value & 255];
}

export const rgba = ([r, g, b]: readonly number[], alpha: number): string => `rgba(${r}, ${g}, ${b}, ${alpha})`;

interface Look {
  scaleX: number;
  scaleY: number;
  offset: number;
  rotation: number;
  stroke: string;
  glow: string;
}

interface Envelope {
  ex: number;
  ey: number;
  shift: number;
  rotation: number;
  opacity: number;
  ring: number;
  embers: number;
}

const NEUTRAL: Envelope = { ex: 1, ey: 1, shift: 0, rotation: 0, opacity: 1, ring: -1, embers: -1 };

export class HeadFollower {
  phase: FollowerPhase;
  phaseStartMs: number;
  x = 94;
  vx = 0;
  baseY = 19;
  spinAngleDeg = 0;
  private initializedAnchor = false;
  private lastKeyStrikeMs = FAR_PAST;
  private lastPatMs = FAR_PAST;
  private lastComboMs = FAR_PAST;
  private readonly bootAtMs: number;

  constructor({ immediate, bootNowMs }: { immediate: boolean; bootNowMs: number }) {
    this.phase = immediate ? 'visible' : 'boot_wait';
    this.bootAtMs = bootNowMs;
    this.phaseStartMs = bootNowMs;
  }

  get currentPhase(): FollowerPhase {
    return this.phase;
  }

  notifyKeyStrike(now: number): void {
    this.lastKeyStrikeMs = now;
  }

  notifyPat(now: number): void {
    this.lastPatMs = now;
  }

  notifyCombo(now: number): void {
    this.lastComboMs = now;
  }

  isAnimatingContinuously(ctx: FollowerContext): boolean {
    const hide = shouldHideFollower(ctx);
    const phase = this.phase;
    if (hide && (phase === 'visible' || phase === 'spawning')) return true;
    if (!hide && phase === 'hidden') return true;
    if (phase === 'boot_wait' || phase === 'spawning' || phase === 'despawning') return true;
    if (phase === 'hidden') return false;
    const now = ctx.nowMs;
    return (
      ctx.castingOrThinking ||
      ctx.clipName.startsWith('dancing') ||
      ctx.clipName === 'pat_single' ||
      ctx.clipName === 'combo_cheer_single' ||
      now - this.lastKeyStrikeMs < 180 ||
      now - this.lastPatMs < 430 ||
      now - this.lastComboMs < 560 ||
      Math.abs(this.vx) > 0.35
    );
  }

  step(input: FollowerStepInput): FollowerView {
    this.follow(input);
    this.advancePhase(input);
    if (this.phase === 'boot_wait' || this.phase === 'hidden') return this.invisibleView();
    const look = this.lookOf(input);
    const env = this.envelopeOf(input.nowMs);
    const opacity = env.opacity;
    return {
      phase: this.phase,
      visible: opacity > 0.01 && (env.ex > 0.02 || env.embers >= 0),
      x: this.x,
      y: this.baseY + look.offset + env.shift,
      scaleX: look.scaleX * env.ex,
      scaleY: look.scaleY * env.ey,
      rotDeg: look.rotation + env.rotation + 0.08 * this.vx,
      alpha: opacity,
      strokeHex: look.stroke,
      glowRgba: look.glow,
      flashRingProgress: env.ring,
      emberProgress: env.embers,
    };
  }

  private follow(input: FollowerStepInput): void {
    const headX = input.mirrorWalk ? 180 - input.head.x : input.head.x;
    const targetX = Math.min(146, Math.max(34, headX));
    const targetY = input.perched ? Math.max(44, input.head.y - 83) : Math.max(15, input.head.y - 72);
    if (!this.initializedAnchor || input.reducedMotion) {
      this.initializedAnchor = true;
      this.x = targetX;
      this.vx = 0;
      this.baseY = targetY;
      return;
    }
    const h = Math.min(0.05, Math.max(0.001, input.dt));
    const acceleration = (targetX - this.x) * 484 - 2 * 0.88 * 22 * this.vx;
    this.vx += acceleration * h;
    this.x += this.vx * h;
    if (Math.abs(targetX - this.x) < 0.04 && Math.abs(this.vx) < 0.12) {
      this.x = targetX;
      this.vx = 0;
    }
    this.baseY += (targetY - this.baseY) * (1 - Math.exp(-18 * h));
  }

  private advancePhase(input: FollowerStepInput): void {
    const now = input.nowMs;
    const reduced = input.reducedMotion;
    const hide = shouldHideFollower(input);
    const enter = (phase: FollowerPhase) => {
      if (phase !== this.phase) {
        this.phase = phase;
        this.phaseStartMs = now;
      }
    };
    if (hide) {
      if (this.phase === 'boot_wait') enter('hidden');
      else if (this.phase === 'visible' || this.phase === 'spawning') enter(reduced ? 'hidden' : 'despawning');
    } else if (this.phase === 'boot_wait') {
      if (now - this.bootAtMs >= BOOT_DELAY_MS || reduced) enter(reduced ? 'visible' : 'spawning');
    } else if (this.phase === 'hidden' || this.phase === 'despawning') {
      enter(reduced ? 'visible' : 'spawning');
    }
    if (this.phase === 'spawning' && now - this.phaseStartMs >= SPAWN_MS) enter('visible');
    if (this.phase === 'despawning' && now - this.phaseStartMs >= DESPAWN_MS) enter('hidden');
  }

  private invisibleView(): FollowerView {
    return {
      phase: this.phase, visible: false, x: this.x, y: this.baseY, scaleX: 0, scaleY: 0, rotDeg: 0, alpha: 0,
      strokeHex: IDLE_STROKE, glowRgba: 'rgba(110, 224, 252, 0.55)', flashRingProgress: -1, emberProgress: -1,
    };
  }

  private lookOf(input: FollowerStepInput): Look {
    const look: Look = { scaleX: 0.84, scaleY: 0.84, offset: 0, rotation: 0, stroke: IDLE_STROKE, glow: 'rgba(110, 224, 252, 0.56)' };
    if (input.reducedMotion) return look;
    const t = input.nowMs;
    const hover = t * 0.00264;
    look.offset += 1.8 * Math.sin(hover);
    look.scaleX *= 1 + 0.045 * Math.cos(hover);
    look.scaleY *= 1 + 0.045 * Math.cos(hover);
    if (input.castingOrThinking) {
      this.spinAngleDeg = (this.spinAngleDeg + 90 * input.dt) % 360;
      look.scaleX *= 1.12;
      look.scaleY *= 1.12;
      const accent = accentRgb(input.accentHex);
      look.stroke = rgba(accent, 1);
      look.glow = rgba(accent, 0.64);
    } else {
      this.spinAngleDeg *= 0.02 ** Math.min(0.05, input.dt);
      if (Math.abs(this.spinAngleDeg) < 0.2) this.spinAngleDeg = 0;
    }
    look.rotation += this.spinAngleDeg;
    if (input.clipName.startsWith('dancing')) {
      const c = t * 0.0086;
      look.rotation += 14 * Math.sin(c);
      look.offset -= 2.4 * Math.abs(Math.cos(c));
      look.stroke = '#FACC15';
      look.glow = 'rgba(250, 204, 21, 0.58)';
    }
    const sinceKey = t - this.lastKeyStrikeMs;
    if (sinceKey < 165) {
      const k = Math.sin((Math.PI * sinceKey) / 165);
      look.scaleX *= 1 + 0.16 * k;
      look.scaleY *= 1 + 0.16 * k;
      look.rotation += 8.5 * k;
      look.offset -= 1.1 * k;
    }
    const sincePat = t - this.lastPatMs;
    const pat = input.clipName === 'pat_single' ? 1 : sincePat < 420 ? Math.sin((Math.PI * sincePat) / 420) : 0;
    if (pat > 0.01) {
      look.offset += 5 * pat;
      look.scaleX *= 1 + 0.12 * pat;
      look.scaleY *= 1 - 0.16 * pat;
      look.stroke = '#FDA4AF';
      look.glow = 'rgba(251, 113, 133, 0.54)';
    }
    const sinceCombo = t - this.lastComboMs;
    if (input.clipName === 'combo_cheer_single' || sinceCombo < 540) {
      const f = sinceCombo < 540 ? easeOutCubic(sinceCombo / 540) : (t * 0.002) % 1;
      look.rotation += 360 * f;
      look.scaleX *= 1.18;
      look.scaleY *= 1.18;
      look.stroke = '#FACC15';
      look.glow = 'rgba(250, 204, 21, 0.65)';
    }
    if (input.clipName === 'sip_cocoa_single') {
      look.stroke = '#FCD34D';
      look.glow = 'rgba(251, 191, 36, 0.52)';
    }
    return look;
  }

  private envelopeOf(now: number): Envelope {
    const m = now - this.phaseStartMs;
    if (this.phase === 'spawning') return spawnEnvelope(m);
    if (this.phase === 'despawning') return despawnEnvelope(m);
    return NEUTRAL;
  }
}

function spawnEnvelope(m: number): Envelope {
  if (m < 110) {
    const w = m / 110;
    const v = easeOutCubic(w);
    return { ...NEUTRAL, opacity: 0.36 + 0.64 * v, ex: 0.22 + 0.52 * v, ey: 0.22 + 0.7 * v, shift: 5.4 * (1 - v) + 1.2 * v, rotation: -18 * (1 - v) - 4 * v, ring: 0.04 + 0.41 * w };
  }
  if (m < 280) {
    const w = (m - 110) / 170;
    const v = easeOutBack(w, 1.85);
    const ey = w < 0.45 ? 0.92 - 0.06 * (w / 0.45) : 0.86 + 0.32 * easeOutCubic((w - 0.45) / 0.55);
    return { ...NEUTRAL, ex: 0.74 + 0.48 * v, ey, shift: 1.2 - 3.4 * easeOutCubic(w), rotation: -4 + 10 * easeOutCubic(w), ring: 0.45 + 0.55 * w };
  }
  const s = (m - 280) / 1000;
  const d = Math.exp(-0.76 * 24 * s) * Math.cos(24 * Math.sqrt(1 - 0.76 ** 2) * s);
  return { ...NEUTRAL, ex: 1 + 0.22 * d, ey: 1 + 0.18 * d, shift: -2.2 * d, rotation: 6 * d };
}

function despawnEnvelope(m: number): Envelope {
  if (m < 90) {
    const v = easeOutCubic(m / 90);
    return { ...NEUTRAL, ex: 1 + 0.14 * v, ey: 1 + 0.14 * v, shift: -1.4 * v, rotation: -12 * v };
  }
  if (m < 220) {
    const w = (m - 90) / 130;
    const v = easeInCubic(w);
    return { ...NEUTRAL, opacity: 1 - 0.68 * v, ex: 1.14 * (1 - 0.92 * v), ey: 1.14 * (1 - 0.88 * w), shift: -1.4 - 10.1 * easeOutCubic(w), rotation: -12 + 44 * v, embers: 0.25 * w };
  }
  const w = (m - 220) / 100;
  return { ...NEUTRAL, opacity: 0.32 * (1 - w), ex: 0, ey: 0, shift: -11.5 - 4.5 * w, embers: 0.25 + 0.75 * w };
}
