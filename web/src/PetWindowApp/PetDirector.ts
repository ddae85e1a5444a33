// The character's director on the pet page: turns back-end events, page-bus messages and clicks
// into what the character shows. It owns the lease manager and the page's reaction timers and hands
// every change to `publish`; the React component around it stays thin.
import {
  ambientActions,
  classifyTouchZone,
  clickHysteresisPx,
  MotionLeaseManager,
  MotionPriority,
  resolveClick,
  shouldSuppressClick,
  type BurstKind,
  type MotionState,
  type SpatialMode,
  type TouchZone,
} from '../PemoCharacter';
import {
  agentStatusBubbleText,
  type ActivityState,
  type ActivityTick,
  type AgentStatusPayload,
  type HostEventHandlers,
  type KeyStrikeEvent,
  type MagicStateView,
  type PersonaSwitchedEvent,
  type PetDragMotion,
  type PetGaze,
  type PetStroll,
  type PetTouchFeedback,
} from '../host';
import {
  getMagicState,
  playInteractionSfx,
  popupPetQuickMenu,
  toggleOptimizerWindowFromPet,
  triggerMagicOptimizeNow,
  triggerPetPatInteraction,
  undoLastMagicOptimization,
} from '../host/commands';
import { normaliseLocale, UiDictionary, type UiStrings } from '../i18n';
import { type FrontendBusMessage } from '../bus';
import { greetingAt } from './greetings';
import { countPat, noPats, type PatCount } from './localPats';
import type { PetView } from './petView';

export interface DirectorDeps {
  host: boolean;
  publish(view: PetView): void;
  // The companion engine's hook, as the latest render saw it.
  companion(): { interrupt(): void };
  isFresh(observedAtMs: number, nowMs: number): boolean;
}

// Two reports of one pat (touch feedback, then pat feedback) arrive back to back.
const PAT_MERGE_MS = 55;
const CLIPBOARD_BUBBLE_GAP_MS = 25_000;
const WAKE_BLINK_DELAY_MS = 16;
const STUCK_DRAG_MS = 180;
const PERCHED_PRESS_MOVE_PX = 10;
const WAVE_AT_MS = 1450;
const FIRST_GREETING_AT_MS = 11_000;
const GREETING_EVERY_MS = 180_000;
const AMBIENT_EVERY_MS = 52_000;
const AMBIENT_IDLE_SECS = { min: 14, max: 84 };

const ACTIVITY_STATES: ReadonlySet<string> = new Set<ActivityState>(['idle', 'typing', 'peeking', 'dancing', 'cooldown', 'browsing', 'fidget', 'sleepy']);
const ZONES: ReadonlySet<string> = new Set<TouchZone>(['head', 'cheek', 'tail']);
const AMBIENT_MOTIONS: ReadonlySet<MotionState> = new Set<MotionState>(['idle', 'cooldown', 'fidget']);
const CALM_TICK_STATES: ReadonlySet<string> = new Set(['idle', 'fidget', 'cooldown']);
const WALK_KEEPING_STATES: ReadonlySet<string> = new Set(['idle', 'fidget', 'sleepy']);
const ZONE_OF_ACTION = { pat_head: 'head', poke_cheek: 'cheek', touch_tail: 'tail' } as const;

const ZONE_REACTIONS: Record<TouchZone, { burst: BurstKind; text: keyof UiStrings; gesture: string; emotion: string; motion: MotionState; holdMs: number }> = {
  head: { burst: 'heart', text: 'bubblePat', gesture: 'ear', emotion: 'caring', motion: 'pat', holdMs: 950 },
  cheek: { burst: 'blush', text: 'bubblePokeCheek', gesture: 'nod', emotion: 'curious', motion: 'poke_cheek', holdMs: 1150 },
  tail: { burst: 'tail_star', text: 'bubbleTouchTail', gesture: 'spark', emotion: 'playful', motion: 'tail_flick', holdMs: 1150 },
};

type Timer = ReturnType<typeof setTimeout> | null;

interface Press {
  alt: boolean;
  x: number;
  y: number;
  thresholdPx: number;
}

export interface StageClick {
  x: number;
  y: number;
  altKey: boolean;
}

export class PetDirector {
  readonly leases = new MotionLeaseManager();
  private gone = false;
  private timers: { lease: Timer; bubble: Timer; expression: Timer; focus: Timer; wake: Timer } = { lease: null, bubble: null, expression: null, focus: null, wake: null };
  private startupTimers: Array<ReturnType<typeof setTimeout>> = [];
  private cueSerial = 0;
  private burstSerial = 0;
  private ambientTurn = 0;
  private idleSecs = 0;
  private lastPatAt = -Infinity;
  private lastClipboardBubbleAt = -Infinity;
  private greetedKeys = new Set<string>();
  private lastBase: string = 'idle';
  private dragging = false;
  private magicActive = false;
  private dragStartedAt = 0;
  private lastDragEndAt = 0;
  private pats: PatCount = noPats();
  private press: Press | null = null;
  private pressMoved = false;
  private lastAcceptedClickAt = 0;

  constructor(
    private view: PetView,
    private readonly deps: DirectorDeps,
  ) {}

  get state(): PetView {
    return this.view;
  }

  // The companion engine waits while the page plays its own show.
  blocked = (): boolean => this.dragging || this.magicActive || this.timers.bubble !== null || this.leases.hasActiveLease(Date.now());

  // --- mount and unmount ---

  start(): void {
    this.gone = false;
    this.startupTimers.push(
      setTimeout(() => this.ambientRequest('wave_hello', 1850), WAVE_AT_MS),
      setTimeout(() => {
        this.greetingCheck();
        this.startupTimers.push(setInterval(() => this.greetingCheck(), GREETING_EVERY_MS));
      }, FIRST_GREETING_AT_MS),
      setInterval(() => this.ambientAction(), AMBIENT_EVERY_MS),
    );
    if (this.deps.host) {
      getMagicState().then((view) => {
        if (view) this.onMagicState(view);
      });
    }
  }

  stop(): void {
    this.gone = true;
    for (const timer of this.startupTimers.splice(0)) clearTimeout(timer);
    for (const name of Object.keys(this.timers) as Array<keyof PetDirector['timers']>) this.clearTimer(name);
  }

  // --- reaction primitives ---

  // A change that changes nothing is not published: the stage renders only for a new picture.
  private update(change: Partial<PetView>): void {
    if (this.gone) return;
    const same = (Object.keys(change) as Array<keyof PetView>).every((key) => Object.is(this.view[key], change[key]));
    if (same) return;
    this.view = { ...this.view, ...change };
    this.deps.publish(this.view);
  }

  private now = (): number => Date.now();

  private texts(): UiStrings {
    return UiDictionary[this.view.locale];
  }

  private clearTimer(name: keyof PetDirector['timers']): void {
    const timer = this.timers[name];
    if (timer !== null) clearTimeout(timer);
    this.timers[name] = null;
  }

  private replaceTimer(name: keyof PetDirector['timers'], ms: number, run: () => void): void {
    this.clearTimer(name);
    this.timers[name] = setTimeout(() => {
      this.timers[name] = null;
      if (!this.gone) run();
    }, ms);
  }

  private bounce(strength = 0.018): void {
    this.update({ impulseStrength: strength, impulseSeq: this.view.impulseSeq + 1 });
  }

  private gestureCue(gesture: string, ms = 760): void {
    this.cueSerial += 1;
    this.update({ reactionCue: { gesture, serial: this.cueSerial, durationMs: ms } });
  }

  private focusCasting(ms = 35_000): void {
    this.update({ focusCasting: true });
    this.replaceTimer('focus', ms, () => this.update({ focusCasting: false }));
  }

  private stopCasting(): void {
    this.clearTimer('focus');
    if (this.view.focusCasting) this.update({ focusCasting: false });
  }

  private bubble(text: string, ms = 2600): void {
    this.update({ pageBubble: text });
    this.replaceTimer('bubble', ms, () => this.update({ pageBubble: null }));
  }

  private expression(emotion: string, ms = 1400): void {
    this.update({ expressionOverride: emotion });
    this.replaceTimer('expression', ms, () => this.update({ expressionOverride: null }));
  }

  private burst(kind: BurstKind): void {
    this.burstSerial += 1;
    this.update({ particleBurst: { kind, seq: this.burstSerial } });
  }

  private copiedPulse(): void {
    this.update({ copiedPulseSeq: this.view.copiedPulseSeq + 1 });
  }

  private showMotion(motion: MotionState): void {
    if (motion !== this.view.motion) this.update({ motion });
  }

  private override(state: MotionState, holdMs: number): void {
    const answer = this.leases.requestOverride(state, holdMs, this.now());
    if (answer.impulseBounce > 0) this.bounce(answer.impulseBounce);
    if (!answer.accepted) return;
    if (!this.view.perched) this.deps.companion().interrupt();
    if (answer.restartClip) this.showMotion(answer.effectiveState);
    this.replaceTimer('lease', holdMs, () => this.showMotion(this.leases.completeToken(answer.token, this.now())));
  }

  private dropAmbient(): void {
    const had = this.hasLease();
    const shown = this.leases.cancelBelowOrEqual(MotionPriority.P0_AMBIENT, this.now());
    // The ended lease's timer would later put its answer over whatever is shown by then (a walk).
    if (had && !this.hasLease()) this.clearTimer('lease');
    if (!this.dragging) this.showMotion(shown);
  }

  private ambientRequest(state: MotionState, holdMs: number): void {
    if (this.view.perched || this.dragging || this.magicActive || this.leases.hasActiveLease(this.now())) return;
    if (!AMBIENT_MOTIONS.has(this.view.motion)) return;
    this.override(state, holdMs);
  }

  private hasLease(): boolean {
    return this.leases.hasActiveLease(this.now());
  }

  private busyFace(): boolean {
    return this.view.perched || this.view.motion === 'thinking' || this.view.motion === 'magic_cast';
  }

  private bubblePop(): void {
    if (this.deps.host) playInteractionSfx('bubble_pop');
    this.burst('sleep_pop');
  }

  // --- base state ---

  private baseState(state: ActivityState): void {
    const previous = this.lastBase;
    const atWall = state === 'peeking';
    if (!atWall) this.stopCasting();
    this.lastBase = state;
    this.update({ perched: atWall });
    const shown = this.leases.setBaseState(state, this.now());
    if (!this.dragging) this.showMotion(shown);
    if (previous === 'sleepy' && state === 'idle' && !this.dragging && !this.hasLease()) {
      this.bubblePop();
      this.replaceTimer('wake', WAKE_BLINK_DELAY_MS, () => this.ambientRequest('wake_blink', 1450));
    }
  }

  // The companion engine dropped what it showed; only a drag moves the character off the wall.
  onCompanionInterrupt = (reason: string): void => {
    if (this.gone || reason !== 'drag') return;
    this.stopCasting();
    this.lastBase = 'idle';
    this.leases.baseState = 'idle';
    this.update({ perched: false });
    if (!this.hasLease()) this.showMotion('idle');
  };

  // --- back-end events ---

  readonly hostHandlers: HostEventHandlers = {
    'pemo://optimizer-opened': () => this.onOptimizerOpened(),
    'pemo://magic-state': (view) => this.onMagicState(view),
    'pemo://pet-drag-motion': (motion) => this.onDragMotion(motion),
    'pemo://pet-drag-ended': () => this.onDragEnded(),
    'pemo://pet-stroll': (stroll) => this.onStroll(stroll),
    'pemo://pet-gaze': (gaze) => this.onGaze(gaze),
    'pemo://pet-dizzy': () => this.onDizzy(),
    'pemo://pet-farewell': () => this.update({ farewell: true }),
    'pemo://pet-touch-feedback': (feedback) => this.onTouchFeedback(feedback),
    'pemo://pet-pat-feedback': () => this.patReaction('head', false),
    'pemo://companion-persona-switched': (event) => this.onPersonaSwitched(event),
    'pemo://key-strike': (strike) => this.onKeyStrike(strike),
    'pemo://activity-tick': (tick) => this.onActivityTick(tick),
    'pemo://agent-status': (status) => this.onAgentStatus(status),
  };

  private onOptimizerOpened(): void {
    this.update({ expertShowcase: true });
    this.bounce(0.015);
    this.gestureCue('ear', 640);
  }

  private onDragMotion(motion: PetDragMotion): void {
    if (!motion || typeof motion !== 'object') return;
    const now = this.now();
    const rail = motion.railSliding === true;
    if (motion.phase === 'started') {
      this.dragging = true;
      this.dragStartedAt = this.lastDragEndAt = now;
      this.update({ railSliding: rail, dragVx: 0 });
      if (rail) {
        this.update({ perched: true });
        this.bounce(0.016);
        this.showMotion('peeking');
        return;
      }
      this.stopCasting();
      this.update({ perched: false });
      this.deps.companion().interrupt();
      this.clearTimer('lease');
      this.leases.clearAll();
      this.leases.setBaseState('idle', now);
      this.bounce(0.024);
      this.showMotion('lifted');
    } else if (motion.phase === 'moving') {
      this.dragging = true;
      this.lastDragEndAt = now;
      this.update({ railSliding: rail, dragVx: Number.isFinite(motion.vx) ? motion.vx : 0 });
      if (rail) {
        this.update({ perched: true });
        this.showMotion('peeking');
        return;
      }
      this.stopCasting();
      this.update({ perched: false });
      this.showMotion('lifted');
    } else if (motion.phase === 'landed') {
      this.dragging = false;
      this.lastDragEndAt = now;
      this.update({ railSliding: false, dragVx: 0, landImpulseSeq: this.view.landImpulseSeq + 1 });
      const base = rail ? 'peeking' : 'idle';
      this.lastBase = base;
      this.leases.setBaseState(base, now);
      this.update({ perched: rail });
      if (rail) this.bounce(0.018);
      this.showMotion(base);
    }
  }

  private onDragEnded(): void {
    this.dragging = false;
    this.lastDragEndAt = this.now();
    this.update({ railSliding: false, dragVx: 0 });
    if (this.view.motion !== 'lifted') return;
    this.update({ landImpulseSeq: this.view.landImpulseSeq + 1 });
    this.leases.setBaseState('idle', this.now());
    this.showMotion('idle');
  }

  private onStroll(stroll: PetStroll): void {
    if (this.dragging || this.magicActive || !stroll) return;
    if (stroll.dir === -1 || stroll.dir === 1) this.update({ facingDir: stroll.dir });
    if (stroll.phase === 'walking') {
      this.dropAmbient();
      if (!this.view.perched && !this.hasLease()) this.showMotion('walking');
    } else if (stroll.phase === 'edge_peek') {
      if (this.view.perched || this.hasLease()) return;
      this.override('edge_peek', 1600);
      this.bubble(this.texts().bubbleEdgePeek, 2400);
    } else if (stroll.phase === 'stopped' && this.view.motion === 'walking') {
      this.showMotion(this.leases.current(this.now()));
    }
  }

  private onGaze(gaze: PetGaze): void {
    if (!gaze || !Number.isFinite(gaze.gx) || !Number.isFinite(gaze.gy)) return;
    const shown = this.view.gazeOffset;
    if (shown?.x !== gaze.gx || shown?.y !== gaze.gy) this.update({ gazeOffset: { x: gaze.gx, y: gaze.gy } });
  }

  private onDizzy(): void {
    if (this.dragging || this.magicActive || this.view.motion === 'thinking') return;
    this.burst('dizzy_star');
    if (this.view.perched) {
      this.bounce(0.022);
      this.gestureCue('ear', 900);
      this.expression('curious', 1700);
    } else {
      this.override('dizzy', 1400);
    }
    this.bubble(this.texts().bubbleDizzy, 2600);
  }

  private onTouchFeedback(feedback: PetTouchFeedback): void {
    if (feedback && ZONES.has(feedback.zone)) this.patReaction(feedback.zone, feedback.comboTriggered === true);
  }

  private onPersonaSwitched(event: PersonaSwitchedEvent): void {
    this.flash(event?.bubbleText, 2900);
  }

  // A persona switch and a greeting flash from the settings look alike; only their bubble times differ.
  private flash(text: unknown, bubbleMs: number, cueMs = 860): void {
    this.burst('tail_star');
    this.bounce(0.02);
    this.gestureCue('spark', cueMs);
    if (this.view.perched) this.expression('playful', 1800);
    else this.ambientRequest('inspire_nod', 1200);
    if (typeof text === 'string' && text !== '') this.bubble(text, bubbleMs);
  }

  private onKeyStrike(strike: KeyStrikeEvent): void {
    this.dropAmbient();
    this.idleSecs = 0;
    if (this.dragging || !strike || !this.deps.isFresh(strike.observedAtMs, this.now())) return;
    this.update({ keyStrike: strike });
    if (ACTIVITY_STATES.has(strike.state)) this.baseState(strike.state);
  }

  private onActivityTick(tick: ActivityTick): void {
    if (!tick || !this.deps.isFresh(tick.observedAtMs, this.now()) || !ACTIVITY_STATES.has(tick.state)) return;
    this.idleSecs = Number.isFinite(tick.idleSecs) ? tick.idleSecs : 0;
    if (!CALM_TICK_STATES.has(tick.state)) this.dropAmbient();
    if (tick.clipboardJustCopied === true && !this.dragging) this.clipboardCopied(tick.state);
    if (this.view.motion === 'walking' && WALK_KEEPING_STATES.has(tick.state)) {
      this.lastBase = 'idle';
      this.leases.baseState = 'idle';
      return;
    }
    this.baseState(tick.state);
  }

  private clipboardCopied(state: ActivityState): void {
    this.copiedPulse();
    if (state === 'peeking' || this.view.perched) {
      this.bounce(0.018);
      this.gestureCue('nod', 720);
      this.expression('curious', 1500);
      return;
    }
    if (this.magicActive || this.hasLease() || (this.view.motion !== 'idle' && this.view.motion !== 'walking')) return;
    this.override('inspire_nod', 1200);
    const now = this.now();
    if (now - this.lastClipboardBubbleAt >= CLIPBOARD_BUBBLE_GAP_MS) {
      this.lastClipboardBubbleAt = now;
      this.bubble(this.texts().bubbleClipboardInspire, 2500);
    }
  }

  onMagicState(view: MagicStateView): void {
    if (this.gone || !view || typeof view !== 'object' || typeof view.phase !== 'string') return;
    this.magicActive = view.phase !== 'idle';
    this.update({ magicView: view });
    if (this.magicActive) this.dropAmbient();
    const perched = this.view.perched;
    switch (view.phase) {
      case 'casting':
      case 'pasting_back':
        if (!perched) this.override('magic_cast', 65_000);
        break;
      case 'success_undoable':
      case 'clipboard_fallback':
        this.burst('confetti');
        this.copiedPulse();
        if (perched) this.sparkle(0.024, 920, 2200);
        else this.override('happy', 3200);
        break;
      case 'suggest_ready':
      case 'awaiting_consent':
        if (perched) {
          this.gestureCue('ear', 780);
          this.expression('curious', 2200);
        } else if (this.view.motion === 'idle') {
          this.override('waiting_perk', 18_000);
        }
        break;
      case 'failed_recover':
        if (perched) {
          this.gestureCue('nod', 760);
          this.expression('caring', 2000);
        } else {
          this.override('console_concern', 2400);
        }
        break;
      case 'idle':
        if (this.view.motion === 'magic_cast' || this.view.motion === 'waiting_perk') {
          this.clearTimer('lease');
          this.showMotion(this.leases.clearAll());
        }
        break;
      default:
        break;
    }
  }

  // The perched celebration: a bounce, a spark and a playful face.
  private sparkle(strength: number, cueMs: number, expressionMs: number, emotion = 'playful'): void {
    this.bounce(strength);
    this.gestureCue('spark', cueMs);
    this.expression(emotion, expressionMs);
  }

  private onAgentStatus(payload: AgentStatusPayload): void {
    if (this.dragging || this.magicActive || !payload || typeof payload !== 'object') return;
    this.dropAmbient();
    if (payload.status === 'idle') {
      this.stopCasting();
      this.clearTimer('lease');
      this.clearTimer('bubble');
      this.update({ pageBubble: null });
      this.showMotion(this.leases.clearAll());
      return;
    }
    const text = agentStatusBubbleText(payload, this.view.locale);
    const perched = this.view.perched;
    const say = (ms: number) => {
      if (text) this.bubble(text, ms);
    };
    switch (payload.status) {
      case 'thinking':
        if (perched) {
          this.focusCasting(45_000);
          this.expression('focused', 4500);
          say(5500);
        } else {
          this.override('thinking', 45_000);
          say(9000);
        }
        break;
      case 'waiting':
        if (perched) {
          this.stopCasting();
          this.bounce(0.018);
          this.gestureCue('ear', 840);
          this.expression('curious', 4000);
          say(5500);
        } else {
          if (!(this.view.motion === 'thinking' && this.hasLease())) this.override('waiting_perk', 6000);
          say(6500);
        }
        break;
      case 'done':
        if (perched) this.stopCasting();
        this.burst('confetti');
        this.copiedPulse();
        if (perched) {
          this.sparkle(0.024, 920, 2600);
          say(5500);
        } else {
          this.override('happy', 3000);
          say(4500);
        }
        break;
      case 'error':
        if (perched) {
          this.stopCasting();
          this.bounce(0.018);
          this.gestureCue('nod', 820);
          this.expression('caring', 2800);
        } else {
          this.override('console_concern', 2600);
        }
        say(5500);
        break;
      default:
        break;
    }
  }

  // --- pats ---

  private patReaction(zone: TouchZone, combo: boolean): void {
    const now = this.now();
    if (now - this.lastPatAt < PAT_MERGE_MS) return;
    this.lastPatAt = now;
    const texts = this.texts();
    if (combo) {
      this.burst('confetti');
      this.copiedPulse();
      if (this.busyFace()) {
        this.sparkle(0.026, 960, 1900);
      } else {
        this.leases.setBaseState('idle', now);
        this.override('combo_cheer', 1450);
      }
      this.bubble(texts.bubbleComboCheer, 2800);
      return;
    }
    if (!this.view.perched && this.view.motion === 'sleepy') {
      this.bubblePop();
      this.leases.setBaseState('idle', now);
      this.override('wake_blink', 1450);
      this.bubble(texts.bubbleSleepPopWake, 2500);
      return;
    }
    const reaction = ZONE_REACTIONS[zone];
    this.burst(reaction.burst);
    if (this.busyFace()) {
      this.bounce(0.022);
      this.gestureCue(reaction.gesture, 760);
      this.expression(reaction.emotion, 1600);
      if (zone === 'head') this.copiedPulse();
    } else {
      this.override(reaction.motion, reaction.holdMs);
    }
    this.bubble(texts[reaction.text] as string, 2400);
  }

  patRequest = (zone: TouchZone = 'head'): void => {
    if (this.gone) return;
    triggerPetPatInteraction(zone, () => {
      const { count, combo } = countPat(this.pats, this.now());
      this.pats = count;
      this.patReaction(zone, combo);
    });
  };

  // --- page bus ---

  onBusMessage = (message: FrontendBusMessage): void => {
    if (this.gone) return;
    switch (message.type) {
      case 'LOCALE_CHANGED':
        this.update({ locale: normaliseLocale(message.locale) });
        break;
      case 'OPTIMIZER_ROLE_CHANGED':
        if (!message.activeExpert) break;
        this.update({ activeExpert: message.activeExpert, expertShowcase: true });
        this.bounce(0.014);
        this.gestureCue('ear', 580);
        break;
      case 'OPTIMIZER_CLOSED':
        this.update({ expertShowcase: false });
        this.stopCasting();
        break;
      case 'OPTIMIZER_THINKING_START':
        this.setExpert(message.activeExpert);
        this.update({ expertShowcase: true });
        if (this.view.perched) {
          this.focusCasting(32_000);
          this.expression('focused', 3000);
          this.bounce(0.018);
        } else {
          this.override('thinking', 30_000);
        }
        this.bubble(this.texts().bubbleThinking, 12_000);
        break;
      case 'OPTIMIZER_DONE':
        this.setExpert(message.activeExpert);
        this.celebrate(0.024, 920, 2200, 'playful', 2400);
        this.bubble(this.texts().bubbleDone, 2600);
        break;
      case 'OPTIMIZER_COPIED':
        this.celebrate(0.022, 880, 2000, 'caring', 2200);
        this.bubble(this.texts().bubbleCopiedPrompt, 2400);
        break;
      case 'COMPANION_GREET_FLASH':
        if (message.bubbleText) this.flash(message.bubbleText, 2800, 840);
        break;
      default:
        break;
    }
  };

  private setExpert(id: string | undefined): void {
    if (id) this.update({ activeExpert: id });
  }

  // The optimizer finished or copied: confetti, and a happy jump or, perched, a spark.
  private celebrate(strength: number, cueMs: number, expressionMs: number, emotion: string, happyMs: number): void {
    this.stopCasting();
    this.burst('confetti');
    this.copiedPulse();
    if (this.view.perched) this.sparkle(strength, cueMs, expressionMs, emotion);
    else this.override('happy', happyMs);
  }

  // --- timers from mount ---

  private idleAndFree(): boolean {
    return !this.view.perched && !this.dragging && !this.magicActive && !this.hasLease() && this.view.motion === 'idle';
  }

  greetingCheck(): void {
    if (this.gone || !this.idleAndFree()) return;
    const greeting = greetingAt(new Date(this.now()));
    if (!greeting || this.greetedKeys.has(greeting.key)) return;
    this.greetedKeys.add(greeting.key);
    this.ambientRequest(greeting.ambient, greeting.ambientMs);
    this.bubble(this.texts()[greeting.text] as string, greeting.bubbleMs);
  }

  private ambientAction(): void {
    if (this.gone || !this.idleAndFree()) return;
    if (this.deps.host && (this.idleSecs < AMBIENT_IDLE_SECS.min || this.idleSecs > AMBIENT_IDLE_SECS.max)) return;
    const next = ambientActions[this.ambientTurn % ambientActions.length];
    this.ambientTurn += 1;
    this.ambientRequest(next.state, next.holdMs);
  }

  // --- clicks ---

  stageActivate(click: StageClick, mode: SpatialMode): void {
    if (this.gone) return;
    const now = this.now();
    const suppressed = shouldSuppressClick({ dragging: this.dragging, nowMs: now, lastDragEndedAtMs: this.lastDragEndAt });
    let action;
    if (this.deps.host) {
      if (suppressed) return;
      action = resolveClick({ ...click, spatialMode: mode, dragMovedBeyondThreshold: false, nowMs: now, lastAcceptedClickAtMs: 0 }).action;
    } else {
      const moved = this.pressMoved || suppressed;
      this.pressMoved = false;
      const answer = resolveClick({ ...click, spatialMode: mode, dragMovedBeyondThreshold: moved, nowMs: now, lastAcceptedClickAtMs: this.lastAcceptedClickAt });
      this.lastAcceptedClickAt = answer.nextAcceptedClickAtMs;
      action = answer.action;
    }
    if (action.type === 'toggle_optimizer') this.openOptimizer();
    else if (action.type !== 'none') this.patRequest(ZONE_OF_ACTION[action.type]);
  }

  private openOptimizer(): void {
    this.bounce(0.016);
    toggleOptimizerWindowFromPet();
  }

  // Plain browser only: the page tracks its own presses (inside the program the renderer's click
  // is the only one).
  mouseDown(event: { button: number; altKey: boolean; screenX: number; screenY: number }, perchedShown: boolean): void {
    if (this.deps.host || event.button !== 0) return;
    this.pressMoved = false;
    this.press = { alt: event.altKey, x: event.screenX, y: event.screenY, thresholdPx: perchedShown ? PERCHED_PRESS_MOVE_PX : clickHysteresisPx };
  }

  windowMouseMove(event: { buttons: number; screenX: number; screenY: number }): void {
    const press = this.press;
    if (press && Math.hypot(event.screenX - press.x, event.screenY - press.y) > press.thresholdPx) {
      this.pressMoved = true;
      this.press = null;
    }
    // A drag whose end the back end never reported: the button is up, so it is over.
    const now = this.now();
    if (event.buttons === 0 && this.dragging && now - this.dragStartedAt > STUCK_DRAG_MS) {
      this.dragging = false;
      this.lastDragEndAt = now;
    }
  }

  // Returns the click to activate when the release ends an unmoved left press.
  windowMouseUp(event: { button: number; altKey: boolean }): { altKey: boolean } | null {
    const press = this.press;
    this.press = null;
    if (!press || event.button !== 0 || this.dragging) return null;
    return { altKey: press.alt || event.altKey };
  }

  contextMenu(point: { x: number; y: number; shiftKey: boolean; metaKey: boolean }, mode: SpatialMode): void {
    if (this.gone) return;
    if (point.shiftKey || point.metaKey) {
      popupPetQuickMenu();
      return;
    }
    this.patRequest(classifyTouchZone(point.x, point.y, mode));
  }

  magicBubbleClick = (): void => {
    const magic = this.view.magicView;
    if (this.gone || !this.deps.host || !magic) return;
    this.bounce(0.018);
    if (magic.canUndo) undoLastMagicOptimization();
    else if (magic.canTriggerCast || magic.canConfirmConsent) triggerMagicOptimizeNow();
  };
}
