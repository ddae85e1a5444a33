// Decides whether the character may speak now and which line it says: a per-minute limit, a gap
// after each line, cool-downs per rule and per line, and a history that keeps lines from repeating.
import type {
  CompanionLocale,
  CompanionProfile,
  CompanionScene,
  DialogueLine,
  ReactionRule,
} from '../companionData';
import { codePointLength } from '../companionData/companionProfile';
import { draw, lineAffinity, pickWeighted } from './companionChoice';
import { isDesktopScene } from './companionPhases';
import type { ActivityFrame, CompanionSpeech, RandomSource } from './companionTypes';

const SPEECH_WINDOW_MS = 60000;
const HISTORY_LIMIT = 128;

export interface VoiceOptions {
  /** Each rule that may speak now, in rule order, with the lines it may say. */
  pools: Map<ReactionRule, DialogueLine[]>;
  /** Some line was held back only for now (limit, gap, history, quiet, cool-down). */
  waiting: boolean;
}

/** How long a line stays in its bubble: a little longer per character, Chinese reads slower. */
export function bubbleDurationMs(text: string, locale: CompanionLocale): number {
  const perCharacter = locale === 'en' ? 48 : 100;
  return Math.min(6500, Math.max(2000, 1350 + codePointLength(text) * perCharacter));
}

// Pictographs, and the ASCII faces :) ;-D =P ^_^ ^-^.
const EMOTICON = /\p{Extended_Pictographic}|[:;=][-^]?[()DP]|\^[_-]\^/u;

export function hasEmoticon(text: string): boolean {
  return EMOTICON.test(text);
}

// Per profile, locale and scene, the lines the persona can say at all (text present, short
// enough, no emoticon unless allowed): built once, so a sample only checks what changes with time.
const speakableByProfile = new WeakMap<CompanionProfile, Map<string, DialogueLine[]>>();

function speakableLines(config: CompanionProfile, scene: CompanionScene, locale: CompanionLocale): readonly DialogueLine[] {
  let byKey = speakableByProfile.get(config);
  if (byKey === undefined) {
    byKey = new Map();
    speakableByProfile.set(config, byKey);
  }
  const key = `${locale}/${scene}`;
  let lines = byKey.get(key);
  if (lines === undefined) {
    lines = config.dialogue.filter((line) => line.scenes.includes(scene) && speaks(config, line, locale));
    byKey.set(key, lines);
  }
  return lines;
}

function speaks(config: CompanionProfile, line: DialogueLine, locale: CompanionLocale): boolean {
  const text = line.text[locale];
  if (typeof text !== 'string' || text.trim() === '') return false;
  if (codePointLength(text) > config.persona.voice.maxChars[locale]) return false;
  return config.persona.voice.emoticons || !hasEmoticon(text);
}

export class CompanionVoice {
  private starts: number[] = [];
  private history: string[] = [];
  private readonly ruleUntil = new Map<string, number>();
  private readonly lineUntil = new Map<string, number>();
  private nextStart = -Infinity;

  options(
    config: CompanionProfile,
    rules: readonly ReactionRule[],
    frame: ActivityFrame,
    now: number,
    locale: CompanionLocale,
  ): VoiceOptions {
    const pools = new Map<ReactionRule, DialogueLine[]>();
    const limit = config.thresholds.maxSpeechPerMinute;
    if (limit === 0 || !rules.some((rule) => rule.speakChance > 0)) return { pools, waiting: false };
    this.starts = this.starts.filter((start) => start >= now - SPEECH_WINDOW_MS);
    if (now < this.nextStart || this.starts.length >= limit) return { pools, waiting: true };

    const recent = new Set(this.history.slice(Math.max(0, this.history.length - config.thresholds.historySize)));
    let waiting = false;
    for (const rule of rules) {
      if (rule.speakChance <= 0) continue;
      const quiet = isDesktopScene(rule.scene) || !frame.perched ? frame.idleMs : frame.quietMs;
      const ruleHeld = (this.ruleUntil.get(rule.id) ?? -Infinity) > now;
      const usable: DialogueLine[] = [];
      for (const line of speakableLines(config, rule.scene, locale)) {
        if (!line.emotions.includes(rule.emotion)) continue;
        const held =
          ruleHeld || recent.has(line.id) || line.minQuietMs > quiet || (this.lineUntil.get(line.id) ?? -Infinity) > now;
        if (held) waiting = true;
        else usable.push(line);
      }
      if (usable.length > 0) pools.set(rule, usable);
    }
    return { pools, waiting };
  }

  /** Says one of `lines` for `rule`, or stays silent by the rule's chance; records what was said. */
  speak(
    config: CompanionProfile,
    rule: ReactionRule,
    lines: readonly DialogueLine[],
    now: number,
    locale: CompanionLocale,
    random: RandomSource,
  ): CompanionSpeech | null {
    if (!this.willSpeak(config, rule, random)) return null;
    const line = pickWeighted(lines, (candidate) => lineAffinity(candidate, config.persona, locale), random);
    if (line === undefined) return null;
    const text = line.text[locale];
    const durationMs = bubbleDurationMs(text, locale);
    this.starts.push(now);
    this.nextStart = now + Math.max(config.thresholds.speechGapMs, durationMs);
    this.ruleUntil.set(rule.id, now + rule.cooldownMs);
    this.lineUntil.set(line.id, now + line.cooldownMs);
    this.history.push(line.id);
    if (this.history.length > HISTORY_LIMIT) this.history.splice(0, this.history.length - HISTORY_LIMIT);
    return { id: line.id, text, durationMs };
  }

  /** Drops the cool-downs that have run out. */
  prune(now: number): void {
    for (const until of [this.ruleUntil, this.lineUntil]) {
      for (const [id, end] of until) if (end <= now) until.delete(id);
    }
  }

  private willSpeak(config: CompanionProfile, rule: ReactionRule, random: RandomSource): boolean {
    if (rule.speakChance === 1) return true;
    const { warmth, reserve } = config.persona.traits;
    const chance = Math.min(1, rule.speakChance * (0.8 + 0.4 * warmth) * (1 - 0.4 * reserve));
    return chance >= 1 || draw(random) < chance;
  }
}
