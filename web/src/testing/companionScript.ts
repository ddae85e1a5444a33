// Small companion profiles and a sample feed for engine tests: rules and lines are spelt out in
// each test, the rest comes from the default profile.
import {
  WALL_STATES,
  defaultCompanionProfile,
  type CompanionProfile,
  type CompanionScene,
  type CompanionThresholds,
  type CompanionEmotion,
  type DialogueLine,
  type ReactionRule,
} from '../companionData';
import { type CompanionSample } from '../host';

export function rule(id: string, scene: CompanionScene, patch: Partial<ReactionRule> = {}): ReactionRule {
  return {
    id,
    scene,
    from: [...WALL_STATES],
    to: 'keep',
    emotion: 'calm',
    gesture: 'nod',
    priority: 50,
    weight: 1,
    cooldownMs: 0,
    durationMs: 500,
    speakChance: 0,
    ...patch,
  };
}

export function line(
  id: string,
  scenes: CompanionScene[],
  text: string | { 'zh-CN': string; en: string },
  patch: Partial<DialogueLine> = {},
): DialogueLine {
  const emotions: CompanionEmotion[] = ['calm', 'curious', 'playful', 'focused', 'caring', 'sleepy'];
  return {
    id,
    scenes,
    emotions,
    length: 'short',
    text: typeof text === 'string' ? { 'zh-CN': text, en: text } : text,
    weight: 1,
    cooldownMs: 0,
    minQuietMs: 0,
    ...patch,
  };
}

export interface ScriptParts {
  rules?: ReactionRule[];
  dialogue?: DialogueLine[];
  thresholds?: Partial<CompanionThresholds>;
  traits?: Partial<CompanionProfile['persona']['traits']>;
}

/** The default profile with these rules, lines, thresholds and traits instead. */
export function script(parts: ScriptParts = {}): CompanionProfile {
  const base = structuredClone(defaultCompanionProfile) as CompanionProfile;
  base.persona.traits = { ...base.persona.traits, ...parts.traits };
  base.thresholds = { ...base.thresholds, ...parts.thresholds };
  if (parts.rules) base.rules = parts.rules;
  if (parts.dialogue) base.dialogue = parts.dialogue;
  return base;
}

/** Returns the values in turn, then the last one for ever. */
export function randomSequence(...values: number[]): () => number {
  let index = 0;
  return () => values[Math.min(index++, values.length - 1)];
}

/**
 * Samples as the back end sends them: increasing seq, `elapsedMs` since the previous one, and
 * `idleMs` since the last sample that had keys (unless a test gives its own).
 */
export class SampleFeed {
  at: number;
  private seq = 0;
  private lastInputAt: number;

  constructor(startAt = 10_000) {
    this.at = startAt;
    this.lastInputAt = startAt;
  }

  next(fields: Partial<CompanionSample> = {}, advanceMs = 250): { sample: CompanionSample; at: number } {
    this.at += advanceMs;
    const count = fields.count ?? 0;
    if (count > 0) this.lastInputAt = this.at;
    this.seq += 1;
    const sample: CompanionSample = {
      seq: this.seq,
      count,
      elapsedMs: advanceMs,
      idleMs: this.at - this.lastInputAt,
      perched: true,
      targetChanged: false,
      enabled: true,
      ...fields,
    };
    return { sample, at: this.at };
  }
}
