// The character's drawing loop without React: owns the sprite caches, the motion clock, the
// follower star and the particles, takes the page's props as they change and draws a tick.
import { FACE_SHEET_KEY, clipSpecOf, clipsOfGroup, idleStillKeyOf, isPerchedLoop, isPerchedSheet, isWallLoop, mainClipOf, sheetKeyOf } from './motionCatalogue';
import type { PemoCharacterProps } from './characterProps';
import { cpuContext2d } from './cpuCanvas';
import { customImageFor, type CustomArtPack } from './customArtPack';
import {
  COPY_GLOW_MS, drawAccessories, drawBackgroundGlow, drawCopyBadge, drawFollower, drawMagicCircle, drawParticles,
} from './EffectsPainter';
import { backingRatio, frameIntervalMs, isCastingOrThinking, STALL_MS, stepSeconds, tickDue } from './framePacing';
import { FramePainter, type Gesture } from './FramePainter';
import { headAnchorOf } from './headAnchors';
import { HeadFollower, type FollowerView } from './HeadFollower';
import { IdleStill } from './idleStill';
import { MotionPlayer } from './MotionPlayer';
import {
  danceStar, magicSpark, MAGIC_PARTICLE_CAP, pawSpark, spawnBurst, spawnCopyStars, stepParticles, WALL_SPARK_CAP,
  wallKeySpark, type Particle, type Random,
} from './particles';
import { SpriteAtlasCache } from './SpriteAtlasCache';
import { frameShown } from '../host/frame';
import { pageActivity } from '../host';
import { closeSheet, loadSpriteSheet, type SpriteSheet } from './sheetLoader';
import { decodeScaleFor, expectedSheetBytes, frameBytesAt, SpriteMemoryBudget } from './spriteMemory';

export type RenderMode = 'normal' | 'degraded' | 'reduced';

export interface SceneOptions {
  canvas: HTMLCanvasElement;
  props: () => PemoCharacterProps;
  customArt: CustomArtPack | null;
  // The active expert role, read every tick: a role change restyles the effects without reloading sheets.
  role: () => { id: string; accentHex: string };
  reducedMotion: () => boolean;
  devicePixelRatio: () => number | undefined;
  random?: Random;
}

const EARLY_DELAY_MS = 80;
const LATE_DELAY_MS = 420;
const GAZE_CLIPS = new Set(['idle_loop', 'peeking_loop', 'peeking_listen_loop', 'peeking_rest_loop', 'waiting_perk_loop', 'browsing_loop', 'cooldown_loop']);
const WALK_CLIPS = new Set(['walk_start', 'walk_loop', 'walk_end', 'edge_peek_single']);
const DEG = Math.PI / 180;

interface TimedCue {
  gesture: string | null;
  serial: number;
  durationMs: number;
  startMs: number;
}

export class CharacterScene {
  readonly budget = new SpriteMemoryBudget();
  readonly atlas: SpriteAtlasCache<SpriteSheet>;
  readonly faces: SpriteAtlasCache<SpriteSheet>;
  readonly idleStill: IdleStill<SpriteSheet>;
  readonly player: MotionPlayer;
  private readonly options: SceneOptions;
  private readonly ctx: CanvasRenderingContext2D | null;
  private readonly painter: FramePainter;
  private readonly follower: HeadFollower;
  private readonly random: Random;
  private readonly interactive: boolean;
  private readonly timers: ReturnType<typeof setTimeout>[] = [];
  private ratio = 0;
  private lastTickMs = -1;
  private lastDrawn: { sheet: SpriteSheet; name: string; frame: number } | null = null;
  private lastSkipKey = '';
  private particles: Particle[] = [];
  private tilt = 0;
  private tiltVelocity = 0;
  private squash = 0;
  private squashVelocity = 0;
  private dragVelocity = 0;
  private gaze = { x: 0, y: 0 };
  private showcase = 0;
  private copyGlowUntil = 0;
  private poseCue: TimedCue | null = null;
  private reaction: TimedCue | null = null;
  private nextDanceStarMs = 0;
  private nextMagicSparkMs = 0;
  private customFrame = 0;
  private lastClipAttr = '';
  private lastModeAttr = '';
  private previous: PemoCharacterProps | null = null;
  private followerView: FollowerView | null = null;
  // The last tick showed the current clip's own sheet with everything it asks for (the face tile
  // of its expression): no sheet still to come could change that picture.
  private pictureComplete = false;

  constructor(options: SceneOptions, now: number) {
    this.options = options;
    const props = options.props();
    this.interactive = props.interactive ?? true;
    this.random = options.random ?? Math.random;
    this.ctx = cpuContext2d(options.canvas);
    this.painter = new FramePainter(options.canvas.ownerDocument);
    this.ratio = backingRatio(options.devicePixelRatio());
    const scale = () => decodeScaleFor(this.ratio);
    this.atlas = new SpriteAtlasCache<SpriteSheet>({
      limit: 48, maxConcurrent: 4, budget: this.budget, loader: (key) => loadSpriteSheet(key, scale(), { visibleRowsOnly: true }),
      dispose: closeSheet, sizeOf: (s) => s.bytes, expectedBytesOf: (key) => expectedSheetBytes(key, scale()),
    });
    this.faces = new SpriteAtlasCache<SpriteSheet>({
      limit: 2, maxConcurrent: 2, budget: this.budget, loader: (key) => loadSpriteSheet(key, 1),
      dispose: closeSheet, sizeOf: (s) => s.bytes, expectedBytesOf: (key) => expectedSheetBytes(key, 1),
    });
    this.idleStill = new IdleStill<SpriteSheet>({
      budget: this.budget, loader: (key) => loadSpriteSheet(key, scale()), dispose: closeSheet, sizeOf: (s) => s.bytes,
      expectedBytes: () => frameBytesAt(scale()),
    });
    const state = props.motionState;
    this.player = new MotionPlayer(this.interactive ? 'idle' : state, this.interactive ? 'idle_loop' : this.fixedClipOf(props), now);
    this.follower = new HeadFollower({ immediate: !this.interactive, bootNowMs: now });
    this.loadSheets();
    this.applyProps(now);
  }

  dispose(): void {
    this.timers.forEach(clearTimeout);
    this.atlas.clear();
    this.faces.clear();
    this.idleStill.release();
  }

  // Restarts the clock after the page was hidden, so the first step stays small.
  resume(): void {
    this.lastTickMs = -1;
  }

  applyProps(now: number): void {
    const props = this.options.props();
    const prev = this.previous ?? ({} as Partial<PemoCharacterProps>);
    this.previous = { ...props };
    this.dragVelocity = props.dragVx ?? 0;
    if (props.impulseSeq && props.impulseSeq !== prev.impulseSeq) this.player.bounce = Math.max(this.player.bounce, props.impulseStrength ?? 0.018);
    if (props.landImpulseSeq && props.landImpulseSeq !== prev.landImpulseSeq) {
      this.squash = 0.065;
      this.squashVelocity = 0.45;
    }
    const burst = props.particleBurst;
    if (burst && burst.seq !== prev.particleBurst?.seq) {
      this.particles.push(...spawnBurst(burst.kind, this.player.perched, this.random));
      if (burst.kind === 'heart') this.follower.notifyPat(now);
      if (burst.kind === 'confetti') this.follower.notifyCombo(now);
    }
    this.applyCues(props, prev, now);
    if (props.copiedPulseSeq && props.copiedPulseSeq !== prev.copiedPulseSeq) {
      this.copyGlowUntil = now + COPY_GLOW_MS;
      this.player.bounce = Math.max(this.player.bounce, 0.018);
      this.particles.push(...spawnCopyStars(this.player.perched, this.random));
    }
    const strike = props.keyStrike;
    if (strike && strike.seq !== prev.keyStrike?.seq && !props.magicCasting) this.applyKeyStrike(props, now);
    this.applyMotion(props, prev, now);
  }

  private applyCues(props: PemoCharacterProps, prev: Partial<PemoCharacterProps>, now: number): void {
    const pose = props.wallPose ? { gesture: props.wallPose.gesture ?? null, serial: props.wallPose.serial ?? 0, durationMs: props.wallPose.durationMs ?? 0 } : props.ambient ?? null;
    const cancelChanged = !this.interactive && props.cancelSerial !== prev.cancelSerial;
    if (!pose) this.poseCue = null;
    else if (!this.poseCue || pose.serial !== this.poseCue.serial || pose.gesture !== this.poseCue.gesture || cancelChanged) {
      this.poseCue = { gesture: pose.gesture ?? null, serial: pose.serial, durationMs: pose.durationMs, startMs: this.interactive ? now : -1 };
    }
    const cue = props.reactionCue;
    if (!cue) this.reaction = null;
    else if (!this.reaction || cue.serial !== this.reaction.serial || cue.gesture !== this.reaction.gesture) {
      this.reaction = { gesture: cue.gesture ?? null, serial: cue.serial, durationMs: cue.durationMs, startMs: now };
    }
  }

  private applyKeyStrike(props: PemoCharacterProps, now: number): void {
    this.follower.notifyKeyStrike(now);
    const effect = this.player.keyStrike(props.keyStrike!, now);
    // How the strike was shown (a tap on the rim, a paw at the keyboard) and its number, read by
    // the desktop tests as the clip is.
    if (effect) this.options.canvas.dataset.strike = `${effect.kind} ${props.keyStrike!.seq}`;
    if (effect?.kind === 'wall' && this.particles.length < WALL_SPARK_CAP) this.particles.push(wallKeySpark(effect.sparkX, this.random));
    if (effect?.kind === 'paw') this.particles.push(pawSpark(effect.hand, this.random));
  }

  private fixedClipOf(props: PemoCharacterProps): string {
    return props.wallPose?.clip ?? mainClipOf(props.motionState);
  }

  private applyMotion(props: PemoCharacterProps, prev: Partial<PemoCharacterProps>, now: number): void {
    if (!this.interactive) {
      const clip = this.fixedClipOf(props);
      if (clip !== this.player.current.clip || props.cancelSerial !== prev.cancelSerial) {
        this.player.state = props.motionState;
        this.player.showFixedClip(clip, now);
      }
      return;
    }
    this.player.changeState(props.motionState, now);
  }

  private loadSheets(): void {
    const skin = this.options.props().skin ?? 'classic';
    this.atlas.clear();
    const stripsToo = !this.options.customArt && this.interactive;
    // Asked for before every other sheet, so its small file is the first to arrive, also where
    // sheets load one after another.
    if (stripsToo) this.idleStill.show(idleStillKeyOf(skin));
    this.faces.pin([FACE_SHEET_KEY]);
    if (!stripsToo) return;
    this.atlas.pin(clipsOfGroup('core').map((clip) => sheetKeyOf(skin, clip)));
    this.timers.push(setTimeout(() => this.atlas.prewarm(clipsOfGroup('early').map((c) => sheetKeyOf(skin, c))), EARLY_DELAY_MS));
    this.timers.push(setTimeout(() => this.atlas.prewarm(clipsOfGroup('late').map((c) => sheetKeyOf(skin, c))), LATE_DELAY_MS));
  }

  // One animation-frame callback; returns whether a tick was processed.
  frame(now: number): boolean {
    const props = this.options.props();
    const reduced = this.options.reducedMotion();
    if (this.lastTickMs >= 0 && !tickDue(now - this.lastTickMs, this.intervalMs(now, props, reduced))) return false;
    const elapsed = this.lastTickMs < 0 ? 16 : now - this.lastTickMs;
    this.lastTickMs = now;
    this.tick(now, elapsed, props, reduced);
    return true;
  }

  // How long the loop may sleep before a tick can be due: waking for every animation frame of a
  // quiet scene would cost more than drawing it.
  msUntilDue(now: number): number {
    if (this.lastTickMs < 0) return 0;
    return Math.max(0, this.lastTickMs + this.tickIntervalMs(now) - 1 - now);
  }

  // Under reduced motion the scene shows each clip's first frame. Once a tick found nothing moving
  // (its picture settled, drawn or not) and nothing is timed ahead of it (a clip that ends, a
  // queued clip, a cue, a bounce, a sheet still to come), no later tick could show anything else
  // until the props, the preference or the page change: the loop may then sleep until woken.
  settled(now: number): boolean {
    if (!this.options.reducedMotion() || this.lastSkipKey === '' || !this.pictureComplete) return false;
    const props = this.options.props();
    const clip = this.player.current.clip;
    const casting = isCastingOrThinking(!!props.magicCasting, clip);
    const looping = isPerchedLoop(clip) || clip === 'typing_loop' || clipSpecOf(clip).loops;
    return looping && this.player.queue.length === 0 && !casting && !this.isContinuous(now, props, casting);
  }

  // The time between two ticks at the pace the scene keeps now.
  tickIntervalMs(now: number): number {
    return this.intervalMs(now, this.options.props(), this.options.reducedMotion());
  }

  private intervalMs(now: number, props: PemoCharacterProps, reduced: boolean): number {
    const clip = this.player.current.clip;
    const casting = isCastingOrThinking(!!props.magicCasting, clip);
    return frameIntervalMs({ reducedMotion: reduced, castingOrThinking: casting, continuous: this.isContinuous(now, props, casting), quietLoop: this.isQuietLoop(clip) });
  }

  private isContinuous(now: number, props: PemoCharacterProps, casting: boolean): boolean {
    const cueRunning = (cue: TimedCue | null) => !!cue && cue.startMs >= 0 && now - cue.startMs < cue.durationMs;
    return (
      Math.abs(this.tilt) > 0.04 || Math.abs(this.tiltVelocity) > 0.2 || Math.abs(this.squash) > 0.001 ||
      Math.abs(this.squashVelocity) > 0.01 || this.player.bounce > 0.0008 || this.gazeMoving(props) ||
      cueRunning(this.reaction) || cueRunning(this.poseCue) || this.showcaseMoving(props, now) || now < this.copyGlowUntil ||
      this.follower.isAnimatingContinuously({ nowMs: now, clipName: this.player.current.clip, motionState: this.player.state, castingOrThinking: casting, farewell: !!props.farewell })
    );
  }

  private gazeMoving(props: PemoCharacterProps): boolean {
    const target = this.gazeTarget(props);
    return Math.abs(target.x - this.gaze.x) + Math.abs(target.y - this.gaze.y) > 0.008;
  }

  private showcaseWanted(props: PemoCharacterProps, now: number): boolean {
    const clip = this.player.current.clip;
    return (
      !!props.expertShowcase || isCastingOrThinking(!!props.magicCasting, clip) || now < this.copyGlowUntil ||
      clip.startsWith('happy') || clip === 'waiting_perk_loop'
    );
  }

  private showcaseMoving(props: PemoCharacterProps, now: number): boolean {
    const target = this.showcaseWanted(props, now) ? 1 : 0;
    return Math.abs(target - this.showcase) > 0.01 || this.showcase > 0.02;
  }

  private isQuietLoop(clip: string): boolean {
    return (clip === 'idle_loop' || clip === 'sleepy_loop') && this.player.queue.length === 0 && this.particles.length === 0;
  }

  private gazeTarget(props: PemoCharacterProps): { x: number; y: number } {
    const casting = isCastingOrThinking(!!props.magicCasting, this.player.current.clip);
    if (!props.gazeOffset || casting || !GAZE_CLIPS.has(this.player.current.clip)) return { x: 0, y: 0 };
    return { x: props.gazeOffset.x, y: props.gazeOffset.y };
  }

  private sheetFor(clip: string, skin: string): SpriteSheet | undefined {
    return this.atlas.get(sheetKeyOf(skin as never, clip));
  }

  private tick(now: number, elapsed: number, props: PemoCharacterProps, reduced: boolean): void {
    const degraded = elapsed > STALL_MS || reduced;
    const dt = stepSeconds(elapsed);
    const ratio = backingRatio(this.options.devicePixelRatio());
    if (ratio !== this.ratio || this.options.canvas.width !== Math.round(180 * ratio)) this.resize(ratio);
    const skin = props.skin ?? 'classic';
    const custom = this.options.customArt;
    const customKey = custom ? customImageFor(custom, this.player.state) : '';
    const customSheet = custom ? this.atlas.get(customKey) : undefined;
    const clipSheet = customSheet ? undefined : this.sheetFor(this.player.current.clip, skin);
    const resident = !!(customSheet ?? clipSheet);
    this.player.advance({ dt, now, sheetResident: resident, casting: !!props.magicCasting, interactive: this.interactive, reduced, degraded, wallPose: props.wallPose ?? null });
    this.decay(dt, props, now);
    this.springs(dt, props, reduced);
    const clip = this.player.current.clip;
    const casting = isCastingOrThinking(!!props.magicCasting, clip);
    if (degraded) this.particles = [];
    else this.emitAmbient(now, clip, casting);
    const perchedSheet = isPerchedSheet(clip);
    this.particles = stepParticles(this.particles, dt, perchedSheet);
    if (this.idleStill.pending && this.idleStripSettled(skin)) this.idleStill.release();
    const holding = !resident && now - this.player.clipStartMs < 420;
    let drawn = this.chooseSheet(skin, props, customSheet, holding);
    if (customSheet && custom) {
      const spec = clipSpecOf(clip);
      const speed = isWallLoop(clip) ? props.wallPose?.speed ?? 1 : 1;
      this.customFrame = (this.customFrame + dt * spec.fps * speed) % customSheet.frameCount;
      const frame = reduced ? 0 : custom.mode === 'sprite_strip' ? Math.floor(this.customFrame) : Math.floor(this.player.position) % customSheet.frameCount;
      drawn = { sheet: customSheet, name: clip, frame, custom: true };
    }
    const mode: RenderMode = reduced ? 'reduced' : degraded ? 'degraded' : 'normal';
    this.setAttributes(drawn?.name ?? clip, mode);
    const expression = casting ? null : props.expression ?? (clip === 'idle_loop' && (drawn?.frame ?? 0) < 18 && (Math.abs(this.gaze.x) > 0.16 || Math.abs(this.gaze.y) > 0.16) ? 'calm' : null);
    const faceSheet = expression && !custom ? this.faces.get(FACE_SHEET_KEY) ?? null : null;
    this.pictureComplete = (custom ? !!customSheet : !!drawn && drawn.sheet === this.sheetFor(clip, skin)) && (!expression || !!custom || !!faceSheet);
    const gesture = this.gestureOf(now, clip, casting, degraded, drawn !== null);
    const follower = this.follower;
    this.followerView = custom ? null : follower.step({
      nowMs: now, dt, head: headAnchorOf(drawn?.custom ? null : drawn?.name ?? null, drawn?.frame ?? 0, this.player.perched),
      perched: this.player.perched, mirrorWalk: props.facingDir === -1 && WALK_CLIPS.has(clip), clipName: clip,
      motionState: this.player.state, castingOrThinking: casting, accentHex: this.options.role().accentHex, farewell: !!props.farewell, reducedMotion: reduced,
    });
    // A degraded tick draws a gesture at a flat amount: the same picture while it lasts.
    if (this.canSkip(now, props, casting, degraded ? 0 : gesture.amount)) {
      const key = [skin, drawn?.name ?? 'loading', !!custom, drawn?.frame ?? -1, props.facingDir ?? 1, expression, !!faceSheet, mode, ratio, follower.currentPhase, gesture.amount > 0 ? `${gesture.gesture} ${gesture.amount}` : '', reduced ? 0 : Math.floor(now / 65)].join('|');
      if (key === this.lastSkipKey) return;
      this.lastSkipKey = key;
    } else {
      this.lastSkipKey = '';
    }
    this.draw(now, props, drawn, expression, faceSheet, gesture, casting, degraded);
  }

  private chooseSheet(skin: string, props: PemoCharacterProps, customSheet: SpriteSheet | undefined, holding: boolean) {
    if (customSheet) return null;
    const clip = this.player.current.clip;
    const frameOf = (sheet: SpriteSheet) => (this.options.reducedMotion() ? 0 : Math.floor(this.player.position) % sheet.frameCount);
    const own = this.sheetFor(clip, skin);
    if (own) return this.remember(own, clip, frameOf(own));
    // The held frame's strip may have been evicted (and closed) to make room for the new one.
    if (holding && this.lastDrawn && this.atlas.has(sheetKeyOf(skin as never, this.lastDrawn.name))) return { ...this.lastDrawn, custom: false };
    const fallback = props.wallPose?.fallbackClip;
    if (isWallLoop(clip) && fallback && fallback !== clip) {
      const sheet = this.sheetFor(fallback, skin);
      if (sheet) return this.remember(sheet, fallback, frameOf(sheet));
    }
    const idle = this.sheetFor('idle_loop', skin);
    if (idle) return this.remember(idle, 'idle_loop', frameOf(idle));
    const still = this.idleStill.sheet();
    if (!still) return null;
    // The idle clip waits on its first frame, so the strip takes over at the still's pixels.
    if (clip === 'idle_loop') this.player.position = 0;
    return { sheet: still, name: 'idle_loop', frame: 0, custom: false };
  }

  // The still stands in for the idle strip only while the strip is on its way: once it is here, or
  // has failed (then the stage shows what it shows without art), the still is let go.
  private idleStripSettled(skin: string): boolean {
    return !!this.sheetFor('idle_loop', skin) || this.atlas.failed.has(sheetKeyOf(skin as never, 'idle_loop'));
  }

  private remember(sheet: SpriteSheet, name: string, frame: number) {
    this.lastDrawn = { sheet, name, frame };
    return { sheet, name, frame, custom: false };
  }

  private gestureOf(now: number, clip: string, casting: boolean, degraded: boolean, hasSheet: boolean): { gesture: Gesture | null; amount: number } {
    if (casting || !hasSheet) return { gesture: null, amount: 0 };
    const live = (cue: TimedCue | null) => !!cue && cue.startMs >= 0 && now - cue.startMs < cue.durationMs;
    let cue: TimedCue | null = null;
    if (live(this.reaction)) cue = this.reaction;
    else if (this.poseCue && (isWallLoop(clip) || clip === 'peeking_start' || !this.player.perched)) cue = this.poseCue;
    if (cue && cue.startMs < 0) cue.startMs = now; // the preview's gesture starts with the first drawn frame
    if (!cue || !cue.gesture) return { gesture: null, amount: 0 };
    const elapsed = now - cue.startMs;
    const amount = elapsed < cue.durationMs ? (degraded ? 0.9 : Math.sin((Math.PI * elapsed) / cue.durationMs) ** 2) : 0;
    return { gesture: cue.gesture as Gesture, amount };
  }

  private canSkip(now: number, props: PemoCharacterProps, casting: boolean, gestureAmount: number): boolean {
    return (
      !casting && this.particles.length === 0 && !this.player.current.clip.startsWith('dancing') && now >= this.copyGlowUntil &&
      Math.abs(this.tilt) <= 0.03 && Math.abs(this.squash) <= 0.0006 && Math.abs(this.gaze.x) <= 0.012 && Math.abs(this.gaze.y) <= 0.012 &&
      !this.follower.isAnimatingContinuously({ nowMs: now, clipName: this.player.current.clip, motionState: this.player.state, castingOrThinking: casting, farewell: !!props.farewell }) &&
      this.showcase <= 0.01 && this.player.bounce === 0 && gestureAmount === 0
    );
  }

  private decay(dt: number, props: PemoCharacterProps, now: number): void {
    this.player.bounce = this.player.bounce > 0.0005 ? this.player.bounce * 0.04 ** dt : 0;
    const wanted = this.showcaseWanted(props, now);
    const target = wanted ? 1 : 0;
    const rate = target > this.showcase ? 11 : 7;
    this.showcase += (target - this.showcase) * (1 - Math.exp(-dt * rate));
    if (!wanted && this.showcase < 0.01) this.showcase = 0;
  }

  private springs(dt: number, props: PemoCharacterProps, reduced: boolean): void {
    if (reduced) {
      this.tilt = this.tiltVelocity = this.squash = this.squashVelocity = 0;
      this.gaze = { x: 0, y: 0 };
      return;
    }
    const clip = this.player.current.clip;
    const lifted = this.player.state === 'lifted' || clip === 'lifted_start' || clip === 'lifted_loop';
    const sliding = isPerchedLoop(clip) && !!props.railSliding;
    this.dragVelocity = lifted || sliding ? this.dragVelocity * 0.015 ** dt : 0;
    const clamp = (v: number, limit: number) => Math.min(limit, Math.max(-limit, v));
    const target = lifted ? clamp(-0.016 * this.dragVelocity, 14) : sliding ? clamp(0.0055 * this.dragVelocity, 4.5) : 0;
    this.tiltVelocity += ((target - this.tilt) * 196 - this.tiltVelocity * 17.4) * dt;
    this.tilt += this.tiltVelocity * dt;
    if (target === 0 && Math.abs(this.tilt) < 0.03 && Math.abs(this.tiltVelocity) < 0.15) this.tilt = this.tiltVelocity = 0;
    this.squashVelocity += (-240 * this.squash - 18.5 * this.squashVelocity) * dt;
    this.squash += this.squashVelocity * dt;
    if (Math.abs(this.squash) < 0.0006 && Math.abs(this.squashVelocity) < 0.008) this.squash = this.squashVelocity = 0;
    const gazeTarget = this.gazeTarget(props);
    const ease = 1 - Math.exp(-dt * 14);
    for (const axis of ['x', 'y'] as const) {
      this.gaze[axis] += (gazeTarget[axis] - this.gaze[axis]) * ease;
      if (gazeTarget[axis] === 0 && Math.abs(this.gaze[axis]) < 0.005) this.gaze[axis] = 0;
    }
  }

  private emitAmbient(now: number, clip: string, casting: boolean): void {
    if (clip === 'dancing_loop' && now >= this.nextDanceStarMs) {
      this.particles.push(danceStar(this.random));
      this.nextDanceStarMs = now + 280;
    }
    if (casting && now >= this.nextMagicSparkMs && this.particles.length < MAGIC_PARTICLE_CAP) {
      this.particles.push(magicSpark(this.player.perched, this.options.role().accentHex, this.random));
      this.nextMagicSparkMs = now + 160;
    }
  }

  private setAttributes(clip: string, mode: RenderMode): void {
    const { dataset } = this.options.canvas;
    if (clip !== this.lastClipAttr) dataset.clip = this.lastClipAttr = clip;
    if (mode !== this.lastModeAttr) dataset.renderMode = this.lastModeAttr = mode;
  }

  private resize(ratio: number): void {
    this.ratio = ratio;
    this.options.canvas.width = Math.round(180 * ratio);
    this.options.canvas.height = Math.round(220 * ratio);
  }

  private draw(
    now: number, props: PemoCharacterProps, drawn: { sheet: SpriteSheet; name: string; frame: number; custom?: boolean } | null,
    expression: string | null, faceSheet: SpriteSheet | null, gesture: { gesture: Gesture | null; amount: number },
    casting: boolean, degraded: boolean,
  ): void {
    const ctx = this.ctx;
    if (!ctx) return;
    const clip = this.player.current.clip;
    pageActivity().canvasDraws++;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, this.options.canvas.width, this.options.canvas.height);
    ctx.setTransform(this.ratio, 0, 0, this.ratio, 0, 0);
    ctx.imageSmoothingEnabled = true;
    ctx.imageSmoothingQuality = 'high';
    const perched = this.player.perched;
    const drawnPerched = drawn ? isPerchedSheet(drawn.name) : perched;
    if (casting) drawMagicCircle(ctx, now, props.magicCasting || clip.startsWith('magic_cast') ? 1 : 0.85, perched, this.options.role().accentHex);
    else if (clip.startsWith('dancing') || now < this.copyGlowUntil) drawBackgroundGlow(ctx, now < this.copyGlowUntil);
    ctx.save();
    if (drawnPerched) {
      ctx.beginPath();
      ctx.rect(0, 0, 180, 178);
      ctx.clip();
    }
    if (props.facingDir === -1 && WALK_CLIPS.has(drawn?.name ?? clip)) {
      ctx.translate(180, 0);
      ctx.scale(-1, 1);
    }
    const lifted = this.player.state === 'lifted' || clip === 'lifted_start' || clip === 'lifted_loop';
    if (Math.abs(this.tilt) > 0.03) this.rotateAbout(ctx, this.tilt * DEG, 94, drawnPerched ? 178 : 48);
    const s = this.player.bounce + this.squash;
    if (Math.abs(s) > 0.0005) {
      const pivotY = isPerchedSheet(clip) ? 178 : 188;
      ctx.translate(94, pivotY);
      ctx.scale(1 + s, 1 - 0.85 * s);
      ctx.translate(-94, -pivotY);
    }
    const gx = this.gaze.x;
    const gy = this.gaze.y;
    if ((Math.abs(gx) > 0.012 || Math.abs(gy) > 0.012) && !lifted) {
      ctx.translate(1.15 * gx, 0.65 * gy);
      this.rotateAbout(ctx, 1.35 * gx * DEG, 94, drawnPerched ? 162 : 146);
    }
    if (drawn) {
      this.painter.paint(ctx, {
        sheet: drawn.sheet, frame: drawn.frame, clip: drawn.custom ? null : drawn.name, perched: drawnPerched, expression,
        faceSheet, gesture: gesture.gesture, amount: gesture.amount, steady: degraded, gazeX: gx, gazeY: gy,
      });
      if (!drawn.custom) {
        const head = headAnchorOf(drawn.name, drawn.frame, drawnPerched);
        drawAccessories(ctx, now, this.showcase, head, drawnPerched, gx, gy, this.options.role());
      }
    } else {
      ctx.font = '28px system-ui';
      ctx.fillStyle = this.options.role().accentHex;
      ctx.fillText('✦', 83, (drawnPerched ? 178 : 188) - 14);
    }
    ctx.restore();
    if (now < this.copyGlowUntil) {
      const view = this.followerView;
      drawCopyBadge(ctx, view?.x ?? 94, view?.y ?? 19, this.copyGlowUntil - now);
    } else if (this.followerView) {
      drawFollower(ctx, this.followerView, perched);
    }
    drawParticles(ctx, this.particles);
    if (drawn) frameShown(); // the desktop host shows the window from the first frame with the character in it
  }

  private rotateAbout(ctx: CanvasRenderingContext2D, angle: number, x: number, y: number): void {
    ctx.translate(x, y);
    ctx.rotate(angle);
    ctx.translate(-x, -y);
  }
}
