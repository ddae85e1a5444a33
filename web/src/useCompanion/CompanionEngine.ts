// The character's behaviour on the rim and on the desktop: from each activity frame it derives the
// wall state, cues the scenes that arise, performs the strongest offer (a gesture, an emotion and
// perhaps a line) and publishes the result as a decision. It never throws on a valid profile.
import type {
  CompanionLocale,
  CompanionProfile,
  CompanionScene,
  ReactionRule,
  WallState,
} from '../companionData';
import type { CompanionSample } from '../host';
import { ActivityTracker } from './ActivityTracker';
import { chooseRule } from './companionChoice';
import {
  classifyPhase,
  defaultWallState,
  isClockHour,
  isDesktopScene,
  isExpressionScene,
  isNightHour,
  isOnceScene,
  isTypingPhase,
  PHASE_WALL_STATE,
  typingRank,
} from './companionPhases';
import type {
  ActivityFrame,
  CompanionDecision,
  CompanionPhase,
  CompanionSpeech,
  GestureCue,
  RandomSource,
  ReactionOffer,
} from './companionTypes';
import { CompanionVoice, type VoiceOptions } from './CompanionVoice';

const NIGHT_REARM_MS = 1440 * 60000;

interface ActivePerformance {
  rule: ReactionRule;
  posture: WallState | null;
  gestureUntil: number;
  speechUntil: number | null;
}

interface Transition {
  scene: CompanionScene | CompanionPhase;
  from: WallState;
}

type IdleLevel = 'idle' | 'longIdle' | null;

export interface PerformResult {
  speech: CompanionSpeech | null;
  clearSpeech: boolean;
}

export class CompanionEngine {
  private config: CompanionProfile;
  private readonly random: RandomSource;
  private readonly activity: ActivityTracker;
  private readonly voice = new CompanionVoice();
  private readonly actionUntil = new Map<string, number>();
  private active: ActivePerformance | null = null;
  private wallExpression: ReactionRule | null = null;
  private idleExpression: ReactionRule | null = null;
  private nextGesture = -Infinity;
  private serial = 0;
  private now = 0;
  private state: WallState = 'offWall';
  private perched = false;
  private phase: CompanionPhase = 'ready';
  private transition: Transition | null = null;
  private highestTypingRank = 0;
  private pendingRhythm: ReactionOffer | null = null;
  private idlePhase: IdleLevel = null;
  private readonly performed = new Set<CompanionScene>();
  private nightSince: number | null = null;
  private clearNext = false;

  constructor(config: CompanionProfile, random: RandomSource = Math.random) {
    this.config = config;
    this.random = random;
    this.activity = new ActivityTracker(config.thresholds);
  }

  /** Takes a new profile; the keyboard history, voice history and running cool-downs carry over. */
  replaceConfig(config: CompanionProfile): CompanionDecision {
    this.config = config;
    this.activity.setThresholds(config.thresholds);
    this.clearNext = true;
    if (this.transition !== null) this.applyPosture(this.transition.scene, this.transition.from, this.now, null);
    this.voice.prune(this.now);
    for (const [id, end] of this.actionUntil) if (end <= this.now) this.actionUntil.delete(id);
    return this.cancelPresentation();
  }

  /** A posture held by the running gesture shows over the wall state. */
  displayedState(t: number): WallState {
    const active = this.active;
    return active !== null && active.posture !== null && t < active.gestureUntil ? active.posture : this.state;
  }

  /** Ends what ran out by `t`; true when a line's time ran out. */
  expire(t: number): boolean {
    const active = this.active;
    if (active === null) return false;
    let speechEnded = false;
    if (active.speechUntil !== null && t >= active.speechUntil) {
      active.speechUntil = null;
      speechEnded = true;
    }
    if (t >= active.gestureUntil && active.speechUntil === null) this.active = null;
    return speechEnded;
  }

  decision(speech: CompanionSpeech | null = null, clear = false): CompanionDecision {
    const active = this.active;
    const gestureRule = active !== null && this.now < active.gestureUntil ? active.rule : null;
    const expression = active?.rule.emotion ?? this.lingeringExpression()?.emotion ?? null;
    const state = this.displayedState(this.now);
    let nextChangeAtMs = active?.speechUntil ?? null;
    if (gestureRule !== null && active !== null) {
      nextChangeAtMs = nextChangeAtMs === null ? active.gestureUntil : Math.min(active.gestureUntil, nextChangeAtMs);
    }
    const cue: GestureCue = {
      gesture: gestureRule?.gesture ?? 'still',
      serial: this.serial,
      durationMs: gestureRule?.durationMs ?? 0,
    };
    return {
      state,
      emotion: expression ?? this.config.persona.baseline,
      expression,
      speech,
      clearSpeech: clear,
      nextChangeAtMs,
      pose: this.perched ? { ...this.config.states[state], ...cue } : null,
      ambient: !this.perched && gestureRule !== null && cue.gesture !== 'still' ? cue : null,
    };
  }

  /** The view at page time `t`, ending what ran out by then. */
  viewAt(t: number): CompanionDecision {
    if (Number.isFinite(t)) this.now = Math.max(this.now, t);
    return this.decision(null, this.expire(this.now));
  }

  cancelPresentation(): CompanionDecision {
    this.clearPerformance();
    return this.decision(null, true);
  }

  clearPerformance(): void {
    this.active = null;
    this.wallExpression = null;
    this.idleExpression = null;
    this.pendingRhythm = null;
  }

  clearWall(): void {
    this.clearPerformance();
    this.perched = false;
    this.state = 'offWall';
    this.phase = 'ready';
    this.transition = null;
    this.highestTypingRank = 0;
  }

  /** Drops keys, wall and the armed break; the voice and the cool-downs are kept. */
  interrupt(): CompanionDecision {
    this.activity.reset();
    this.clearWall();
    this.performed.delete('break');
    this.clearNext = false;
    return this.decision(null, true);
  }

  /** Picks the rule answering `scene` from wall state `from`; with `offers`, offers the ready ones. */
  cue(scene: CompanionScene, from: WallState, offers: ReactionOffer[] | null, now: number): ReactionRule | null {
    const rules = this.config.rules.filter((rule) => rule.scene === scene && rule.from.includes(from));
    if (rules.length === 0) return null;
    const ready = rules.filter((rule) => (this.actionUntil.get(rule.id) ?? -Infinity) <= now);
    const chosen = chooseRule(ready.length > 0 ? ready : rules, this.config.persona, this.random);
    if (chosen === undefined) return null;
    if (offers !== null) {
      if (scene === 'run' || scene === 'burst') this.pendingRhythm = { rules, primary: chosen };
      if (ready.length > 0) offers.push({ rules: ready, primary: chosen });
    }
    return chosen;
  }

  setPosture(scene: CompanionScene | CompanionPhase, from: WallState, rule: ReactionRule | null): void {
    const fallback = defaultWallState(scene);
    const to = rule?.to ?? 'offWall';
    if (to === 'keep') this.state = from === 'offWall' ? fallback : from;
    else this.state = to === 'offWall' ? fallback : to;
  }

  applyPosture(scene: CompanionScene | CompanionPhase, from: WallState, now: number, offers: ReactionOffer[] | null): void {
    this.transition = { scene, from };
    const rule = scene === 'ready' ? null : this.cue(scene, from, offers, now);
    this.setPosture(scene, from, rule);
    if (offers !== null && rule !== null && isExpressionScene(rule.scene)) this.wallExpression = rule;
  }

  /** Follows the perch and the typing phase; true when the character arrived or changed target. */
  observeWall(frame: ActivityFrame, offers: ReactionOffer[], now: number): boolean {
    const shown = this.displayedState(now);
    const arriving = !this.perched && frame.perched;
    const retarget = this.perched && frame.perched && frame.targetChanged;
    const leaving = this.perched && !frame.perched;
    if (arriving || leaving) this.clearWall();
    if (retarget) this.restartOnNewTarget();
    this.perched = frame.perched;
    if (!this.perched) {
      if (leaving && frame.targetChanged) this.cue('leave', shown, offers, now);
      return leaving || frame.targetChanged;
    }
    if (arriving) this.applyPosture('arrive', 'offWall', now, offers);

    const next = classifyPhase(frame, this.phase, this.config.thresholds);
    if (frame.newRun) this.highestTypingRank = 0;
    if (frame.newRun || next !== this.phase) this.pendingRhythm = null;
    const upgrade = isTypingPhase(next) ? frame.count > 0 && typingRank(next) > this.highestTypingRank : next !== this.phase;
    if (next !== this.phase || upgrade || (retarget && this.state !== PHASE_WALL_STATE[next])) {
      if (upgrade && isTypingPhase(next)) this.highestTypingRank = typingRank(next);
      this.applyPosture(next, arriving ? this.state : shown, now, upgrade ? offers : null);
    } else if (frame.count > 0) {
      this.offerPendingRhythm(offers, now);
    }
    this.phase = next;
    return arriving || frame.targetChanged;
  }

  offer(scene: CompanionScene, offers: ReactionOffer[], now: number): void {
    if (!this.performed.has(scene)) this.cue(scene, this.state, offers, now);
  }

  /** Follows idleness, the break and the night; true when a speaking performance had to end. */
  observeDesktop(frame: ActivityFrame, hour: number, offers: ReactionOffer[], now: number): boolean {
    const { thresholds } = this.config;
    const level: IdleLevel =
      frame.idleMs >= thresholds.longIdleMs ? 'longIdle' : frame.idleMs >= thresholds.idleMs ? 'idle' : null;
    if (level !== null && level !== this.idlePhase && !(this.idlePhase === 'longIdle' && level === 'idle')) {
      const rule = this.cue(level, this.state, offers, now);
      if (level === 'longIdle') this.idleExpression = rule;
    }
    this.idlePhase = level;
    if (level !== 'longIdle') this.idleExpression = null;
    if (this.wallExpression !== null && this.wallExpression.scene !== this.phase) this.wallExpression = null;

    const calm = frame.count === 0 && frame.idleMs >= thresholds.listenMs && level !== 'longIdle';
    const endedSpeaking = this.endUnheldPerformance(frame, hour, level, calm);
    if (frame.sessionMs < thresholds.breakMs) this.performed.delete('break');
    else if (calm) this.offer('break', offers, now);
    if (isClockHour(hour)) this.followNight(hour, calm, offers, now);
    return endedSpeaking;
  }

  /** Performs the strongest offer that outranks the running one, once the gesture gap allows. */
  perform(offers: readonly ReactionOffer[], frame: ActivityFrame, now: number, locale: CompanionLocale): PerformResult | null {
    if (offers.length === 0 || now < this.nextGesture) return null;
    const floor = this.active?.rule.priority ?? -Infinity;
    const kept: Array<{ offer: ReactionOffer; options: VoiceOptions }> = [];
    for (const offer of offers) {
      if (offer.primary.priority <= floor) continue;
      const rules = offer.rules.filter((rule) => rule.priority > floor);
      const options = this.voice.options(this.config, rules, frame, now, locale);
      // A once-scene whose every line is only held back waits for a later chance instead.
      if (isOnceScene(offer.primary.scene) && options.pools.size === 0 && options.waiting) continue;
      kept.push({ offer, options });
    }
    const { persona } = this.config;
    const chosen = chooseRule(
      kept.map((entry) => entry.offer.primary),
      persona,
      this.random,
    );
    if (chosen === undefined) return null;
    const chosenEntry = kept.find((entry) => entry.offer.primary === chosen)!;
    let rival = -Infinity;
    for (const entry of kept) if (entry !== chosenEntry) rival = Math.max(rival, entry.offer.primary.priority);
    const speakers = [...chosenEntry.options.pools.keys()].filter((rule) => rule.priority >= rival);
    const speaker = chooseRule(speakers, persona, this.random, chosen);
    const speech =
      speaker === undefined
        ? null
        : this.voice.speak(this.config, speaker, chosenEntry.options.pools.get(speaker)!, now, locale, this.random);
    const rule = speech !== null && speaker !== undefined ? speaker : chosen;
    return this.startPerformance(rule, speech, now);
  }

  step(sample: CompanionSample, at: number, hour: number, locale: CompanionLocale): CompanionDecision {
    const frame = this.activity.push(sample, at);
    let clear = this.clearNext;
    this.clearNext = false;
    if (frame === null) return this.decision(null, clear);
    this.now = Math.max(this.now, at);
    if (this.expire(this.now)) clear = true;
    if (!frame.enabled) return this.interrupt();

    const offers: ReactionOffer[] = [];
    if (frame.discontinuity) {
      this.clearWall();
      this.performed.delete('break');
      clear = true;
    }
    const leftQuietly = this.perched && !frame.perched && !frame.targetChanged;
    const wallChanged = this.observeWall(frame, offers, this.now);
    const desktopEnded = this.observeDesktop(frame, hour, offers, this.now);
    if (wallChanged || desktopEnded) clear = true;
    if (frame.discontinuity || leftQuietly) {
      // Leaving the wall without a new target shows no reaction.
      this.clearPerformance();
      return this.decision(null, clear);
    }
    const result = this.perform(offers, frame, this.now, locale);
    if (this.expire(this.now) || result?.clearSpeech) clear = true;
    return this.decision(result?.speech ?? null, clear);
  }

  private lingeringExpression(): ReactionRule | null {
    const idle = this.idleExpression;
    const wall = this.wallExpression;
    return idle !== null && (wall === null || idle.priority > wall.priority) ? idle : wall;
  }

  private restartOnNewTarget(): void {
    this.clearPerformance();
    if (this.state === 'offWall') this.state = 'ready';
    this.phase = 'ready';
    this.transition = null;
    this.highestTypingRank = 0;
  }

  // While a run keeps its phase, its rhythm rules may still answer once the gesture gap allows.
  private offerPendingRhythm(offers: ReactionOffer[], now: number): void {
    const pending = this.pendingRhythm;
    if (pending === null || now < this.nextGesture) return;
    const floor = this.active?.rule.priority ?? -Infinity;
    const rules = pending.rules.filter(
      (rule) => (this.actionUntil.get(rule.id) ?? -Infinity) <= now && rule.priority > floor,
    );
    const chosen = chooseRule(rules, this.config.persona, this.random, pending.primary);
    if (chosen !== undefined) offers.push({ rules, primary: chosen });
  }

  // The running performance lasts only while the situation it answered does.
  private endUnheldPerformance(frame: ActivityFrame, hour: number, level: IdleLevel, calm: boolean): boolean {
    const active = this.active;
    if (active === null || this.stillHolds(active.rule.scene, frame, hour, level, calm)) return false;
    this.active = null;
    return active.speechUntil !== null;
  }

  private stillHolds(scene: CompanionScene, frame: ActivityFrame, hour: number, level: IdleLevel, calm: boolean): boolean {
    const { thresholds } = this.config;
    switch (scene) {
      case 'break':
        return calm && frame.sessionMs >= thresholds.breakMs;
      case 'night':
        return calm && isNightHour(hour, thresholds);
      case 'idle':
      case 'longIdle':
        return level === scene;
      case 'sustain':
      case 'pause':
      case 'rest':
        return this.perched && this.phase === scene;
      case 'tap':
      case 'run':
      case 'burst':
        return this.perched && frame.quietMs < thresholds.listenMs;
      case 'arrive':
      case 'leave':
        return true;
    }
  }

  private followNight(hour: number, calm: boolean, offers: ReactionOffer[], now: number): void {
    if (!isNightHour(hour, this.config.thresholds)) {
      this.nightSince = null;
      return;
    }
    if (this.nightSince === null || now - this.nightSince >= NIGHT_REARM_MS) {
      this.performed.delete('night');
      this.nightSince = now;
    }
    if (calm) this.offer('night', offers, now);
  }

  private startPerformance(rule: ReactionRule, speech: CompanionSpeech | null, now: number): PerformResult {
    if (this.pendingRhythm !== null && this.pendingRhythm.primary.scene === rule.scene) this.pendingRhythm = null;
    const transition = this.transition;
    if (transition !== null && transition.scene === rule.scene) this.setPosture(transition.scene, transition.from, rule);
    const posture =
      this.perched && isDesktopScene(rule.scene) && rule.to !== 'keep' && rule.to !== 'offWall' ? rule.to : null;
    const clearSpeech = this.active !== null && this.active.speechUntil !== null;
    this.active = {
      rule,
      posture,
      gestureUntil: now + rule.durationMs,
      speechUntil: speech === null ? null : now + speech.durationMs,
    };
    if (isExpressionScene(rule.scene)) this.wallExpression = rule;
    if (rule.scene === 'longIdle') this.idleExpression = rule;
    if (isOnceScene(rule.scene)) this.performed.add(rule.scene);
    this.nextGesture = now + this.config.thresholds.gestureGapMs;
    this.actionUntil.set(rule.id, now + rule.cooldownMs);
    this.serial += 1;
    return { speech, clearSpeech };
  }
}
