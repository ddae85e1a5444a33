// Weighted choices between rules and between lines, coloured by the persona's traits and voice.
import type { CompanionLocale, CompanionPersona, DialogueLine, ReactionRule } from '../companionData';
import type { RandomSource } from './companionTypes';

const TOP_DRAW = 1 - Number.EPSILON;

/** One draw in [0, 1): a source that misbehaves (NaN, 1, out of range) cannot break a choice. */
export function draw(random: RandomSource): number {
  const value = random();
  if (!Number.isFinite(value)) return 0;
  return Math.min(TOP_DRAW, Math.max(0, value));
}

export function pickWeighted<T>(items: readonly T[], weight: (item: T) => number, random: RandomSource): T | undefined {
  if (items.length < 2) return items[0];
  let total = 0;
  for (const item of items) total += weight(item);
  let rest = draw(random) * total;
  for (const item of items) {
    rest -= weight(item);
    if (rest < 0) return item;
  }
  return items[items.length - 1];
}

function emotionTrait(rule: ReactionRule, persona: CompanionPersona): number {
  const { warmth, curiosity, playfulness, reserve, patience } = persona.traits;
  switch (rule.emotion) {
    case 'calm':
      return reserve;
    case 'curious':
      return curiosity;
    case 'playful':
      return playfulness;
    case 'focused':
      return patience;
    case 'caring':
      return warmth;
    case 'sleepy':
      return (reserve + patience) / 2;
  }
}

function gestureTrait(rule: ReactionRule, persona: CompanionPersona): number {
  const { warmth, curiosity, playfulness, reserve } = persona.traits;
  switch (rule.gesture) {
    case 'still':
      return reserve;
    case 'ear':
      return curiosity;
    case 'nod':
      return warmth;
    case 'spark':
      return playfulness * (1 - 0.6 * reserve);
  }
}

export function ruleAffinity(rule: ReactionRule, persona: CompanionPersona): number {
  return rule.weight * (0.3 + emotionTrait(rule, persona)) * (0.4 + gestureTrait(rule, persona));
}

/** Among the rules of the highest priority: `preferred` when it is one of them, else a weighted pick. */
export function chooseRule(
  rules: readonly ReactionRule[],
  persona: CompanionPersona,
  random: RandomSource,
  preferred?: ReactionRule,
): ReactionRule | undefined {
  if (rules.length === 0) return undefined;
  let top = -Infinity;
  for (const rule of rules) top = Math.max(top, rule.priority);
  const highest = rules.filter((rule) => rule.priority === top);
  if (preferred !== undefined && highest.includes(preferred)) return preferred;
  return pickWeighted(highest, (rule) => ruleAffinity(rule, persona), random);
}

function lengthFactor(line: DialogueLine, persona: CompanionPersona): number {
  const { oralRatio } = persona.voice;
  const { reserve, patience } = persona.traits;
  switch (line.length) {
    case 'short':
      return 0.45 + 1.5 * oralRatio + 0.35 * reserve;
    case 'medium':
      return 0.85 + 0.3 * (1 - reserve);
    case 'long':
      return 0.25 + 1.35 * (1 - oralRatio) + 0.35 * patience;
  }
}

export function lineAffinity(line: DialogueLine, persona: CompanionPersona, locale: CompanionLocale): number {
  const catchphrase = persona.voice.catchphrase[locale].trim().toLowerCase();
  const echoes = catchphrase !== '' && line.text[locale].toLowerCase().includes(catchphrase);
  return line.weight * lengthFactor(line, persona) * (echoes ? 1.25 : 1);
}
