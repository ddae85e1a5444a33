import { describe, expect, it } from 'vitest';
import { line, randomSequence, rule } from '../testing/companionScript';
import { defaultCompanionProfile } from '../companionData';
import { chooseRule, draw, lineAffinity, pickWeighted, ruleAffinity } from './companionChoice';

const persona = defaultCompanionProfile.persona;
const weights = [1, 2, 1];

describe('random draws', () => {
  it.each([
    { value: Number.NaN, drawn: 0, picked: 0 },
    { value: Number.POSITIVE_INFINITY, drawn: 0, picked: 0 },
    { value: -0.5, drawn: 0, picked: 0 },
    { value: 1, drawn: 1 - Number.EPSILON, picked: 2 },
    { value: 7, drawn: 1 - Number.EPSILON, picked: 2 },
    { value: 0.25, drawn: 0.25, picked: 1 },
    { value: 0.74, drawn: 0.74, picked: 1 },
    { value: 0.75, drawn: 0.75, picked: 2 },
  ])('random $value draws $drawn and picks item $picked of weights 1,2,1', ({ value, drawn, picked }) => {
    expect(draw(() => value)).toBe(drawn);
    expect(pickWeighted([0, 1, 2], (index) => weights[index], () => value)).toBe(picked);
  });

  it('does not draw for fewer than two items', () => {
    let draws = 0;
    const counting = () => (draws++, 0.5);
    expect(pickWeighted([], () => 1, counting)).toBeUndefined();
    expect(pickWeighted(['only'], () => 1, counting)).toBe('only');
    expect(draws).toBe(0);
  });

  it('gives the last item when every weight is zero', () => {
    expect(pickWeighted(['a', 'b'], () => 0, () => 0)).toBe('b');
  });
});

describe('chooseRule', () => {
  const low = rule('low', 'tap', { priority: 10, weight: 100 });
  const a = rule('a', 'tap', { priority: 60 });
  const b = rule('b', 'tap', { priority: 60 });

  it('keeps only the highest priority', () => {
    expect(chooseRule([low, a], persona, () => 0.99)).toBe(a);
  });

  it('returns the preferred rule among the highest without drawing', () => {
    let draws = 0;
    expect(chooseRule([a, b, low], persona, () => (draws++, 0), b)).toBe(b);
    expect(draws).toBe(0);
    // A preferred rule below the top is not taken.
    expect(chooseRule([a, low], persona, () => 0, low)).toBe(a);
  });

  it('weighs by the persona: a warm, reserved persona', () => {
    const traits = { warmth: 1, curiosity: 0, playfulness: 0.5, reserve: 0.5, patience: 0 };
    const p = { ...persona, traits };
    // caring E = 1, nod G = warmth 1: 2 × 1.3 × 1.4
    expect(ruleAffinity(rule('x', 'tap', { weight: 2, emotion: 'caring', gesture: 'nod' }), p)).toBeCloseTo(3.64);
    // sleepy E = (0.5 + 0) / 2, spark G = 0.5 × (1 − 0.3)
    expect(ruleAffinity(rule('y', 'tap', { emotion: 'sleepy', gesture: 'spark' }), p)).toBeCloseTo(0.55 * 0.75);
    expect(chooseRule([], p, randomSequence(0))).toBeUndefined();
  });
});

describe('lineAffinity', () => {
  const voice = { ...persona.voice, oralRatio: 0.5, catchphrase: { 'zh-CN': '耳朵在呢', en: '  All Ears ' } };
  const traits = { ...persona.traits, reserve: 0.5, patience: 1 };
  const p = { ...persona, voice, traits };
  it.each([
    ['short', 'Hello', 0.45 + 0.75 + 0.175],
    ['medium', 'Hello', 0.85 + 0.15],
    ['long', 'Hello', 0.25 + 0.675 + 0.35],
    ['short', "I'm all ears now", (0.45 + 0.75 + 0.175) * 1.25],
  ] as const)('%s line "%s"', (length, text, expected) => {
    expect(lineAffinity(line('l', ['tap'], text, { length }), p, 'en')).toBeCloseTo(expected);
  });

  it('ignores an empty catchphrase', () => {
    const silent = { ...p, voice: { ...voice, catchphrase: { 'zh-CN': ' ', en: '' } } };
    expect(lineAffinity(line('l', ['tap'], 'anything', { length: 'medium', weight: 2 }), silent, 'zh-CN')).toBeCloseTo(2);
  });
});
