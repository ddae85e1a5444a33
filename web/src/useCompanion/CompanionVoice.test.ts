import { describe, expect, it } from 'vitest';
import { line, randomSequence, rule, script } from '../testing/companionScript';
import type { CompanionLocale, DialogueLine, ReactionRule } from '../companionData';
import { bubbleDurationMs, CompanionVoice, hasEmoticon } from './CompanionVoice';
import type { ActivityFrame } from './companionTypes';

const frame: ActivityFrame = {
  seq: 1, count: 0, elapsedMs: 250, idleMs: 50_000, perched: true, targetChanged: false, enabled: true,
  rateHz: 0, newRun: false, discontinuity: false, quietMs: 3000, sessionMs: 0, streak: 0, sustainedMs: 0,
};

describe('bubble time', () => {
  it.each<[string, CompanionLocale, number]>([
    ['a'.repeat(10), 'en', 2000],
    ['a'.repeat(20), 'en', 2310],
    ['字'.repeat(30), 'zh-CN', 4350],
    ['字'.repeat(51), 'zh-CN', 6450],
    ['字'.repeat(52), 'zh-CN', 6500],
    ['字'.repeat(300), 'zh-CN', 6500],
    ['😀'.repeat(30), 'zh-CN', 4350],
  ])('%s in %s: %i ms', (text, locale, ms) => {
    expect(bubbleDurationMs(text, locale)).toBe(ms);
  });
});

describe('emoticons', () => {
  // A plain symbol that no Unicode version counts as a pictograph (★ is one in the Unicode data of
  // Debian's own ICU, which WebKit and Debian's Node use, and not in newer Node releases').
  it.each([
    ['Nice :)', true], ['ok :-(', true], ['yay ;D', true], ['=P', true], [':^)', true], ['^_^', true], ['^-^', true],
    ['🎉 done', true], ['→ next', false], ['10:30 (later)', false], ['a: b', false], ['^^', false], ['plain', false],
  ])('%s → %s', (text, expected) => {
    expect(hasEmoticon(text)).toBe(expected);
  });
});

function voiceWith(rules: ReactionRule[], dialogue: DialogueLine[], thresholds = {}, traits = {}) {
  const config = script({ rules, dialogue, thresholds: { speechGapMs: 0, ...thresholds }, traits });
  return { config, voice: new CompanionVoice() };
}

describe('CompanionVoice.options', () => {
  const tap = rule('tap.r', 'tap', { speakChance: 1, emotion: 'curious' });

  it.each([
    ['all fit', {}, [], ['fits']],
    ['too long for the persona', {}, [line('long', ['tap'], 'x'.repeat(89))], ['fits']],
    ['emoticon while the persona has none', {}, [line('face', ['tap'], 'hi :)')], ['fits']],
    ['wrong scene', {}, [line('scene', ['pause'], 'hi')], ['fits']],
    ['wrong emotion', {}, [line('emotion', ['tap'], 'hi', { emotions: ['sleepy'] })], ['fits']],
    ['empty in this language', {}, [line('blank', ['tap'], { 'zh-CN': '在', en: '  ' })], ['fits']],
  ] as Array<[string, object, DialogueLine[], string[]]>)('drops a line: %s', (_what, thresholds, extra, ids) => {
    const { config, voice } = voiceWith([tap], [line('fits', ['tap'], 'hello'), ...extra], thresholds);
    const { pools, waiting } = voice.options(config, [tap], frame, 1000, 'en');
    expect(pools.get(tap)?.map((l) => l.id)).toEqual(ids);
    expect(waiting).toBe(false);
  });

  it('holds back a line that wants more quiet, and uses the idle time for desktop scenes', () => {
    const idle = rule('idle.r', 'idle', { speakChance: 1 });
    const quietLine = line('quiet', ['tap', 'idle'], 'shh', { minQuietMs: 4000 });
    const { config, voice } = voiceWith([tap, idle], [quietLine]);
    const { pools, waiting } = voice.options(config, [tap, idle], frame, 1000, 'en');
    expect([...pools.keys()]).toEqual([idle]);
    expect(waiting).toBe(true);
    // Off the wall every scene measures the idle time.
    expect(voice.options(config, [tap], { ...frame, perched: false }, 1000, 'en').pools.has(tap)).toBe(true);
  });

  it('gives nothing without a rule that may speak', () => {
    const { config, voice } = voiceWith([tap], [line('fits', ['tap'], 'hello')]);
    const mute = { ...tap, speakChance: 0 };
    expect(voice.options(config, [mute], frame, 0, 'en')).toEqual({ pools: new Map(), waiting: false });
  });
});

describe('CompanionVoice: limits', () => {
  const tap = rule('tap.r', 'tap', { speakChance: 1 });
  const lines = ['a', 'b', 'c', 'd'].map((id) => line(id, ['tap'], `line ${id}`));

  function speakAt(voice: CompanionVoice, config: ReturnType<typeof script>, now: number) {
    const { pools, waiting } = voice.options(config, [tap], frame, now, 'en');
    const pool = pools.get(tap);
    return { waiting, speech: pool ? voice.speak(config, tap, pool, now, 'en', () => 0) : null };
  }

  it('with 2 lines a minute refuses the third within 60 s and waits', () => {
    const { config, voice } = voiceWith([tap], lines, { maxSpeechPerMinute: 2 });
    // A start leaves the window once it is more than 60 s old.
    expect(speakAt(voice, config, 0).speech?.id).toBe('a');
    expect(speakAt(voice, config, 10_000).speech?.id).toBe('b');
    expect(speakAt(voice, config, 59_999)).toEqual({ waiting: true, speech: null });
    expect(speakAt(voice, config, 60_001).speech?.id).toBe('c');
  });

  it('with 0 lines a minute never speaks and never waits', () => {
    const { config, voice } = voiceWith([tap], lines, { maxSpeechPerMinute: 0 });
    expect(speakAt(voice, config, 0)).toEqual({ waiting: false, speech: null });
  });

  it('keeps the gap after a line: the longer of the speech gap and the line', () => {
    const { config, voice } = voiceWith([tap], lines, { speechGapMs: 1000 });
    const first = speakAt(voice, config, 0).speech!;
    expect(first.durationMs).toBe(2000);
    expect(speakAt(voice, config, 1999)).toEqual({ waiting: true, speech: null });
    expect(speakAt(voice, config, 2000).speech).not.toBeNull();
  });

  it('does not repeat the recent lines, nor a rule or line in its cool-down', () => {
    const cooled = { ...tap, cooldownMs: 5000 };
    const { config, voice } = voiceWith([cooled], [line('a', ['tap'], 'one', { cooldownMs: 100_000 }), line('b', ['tap'], 'two')], {
      historySize: 1,
    });
    const take = (now: number) => {
      const { pools, waiting } = voice.options(config, [cooled], frame, now, 'en');
      const pool = pools.get(cooled);
      return { waiting, id: pool ? voice.speak(config, cooled, pool, now, 'en', () => 0)?.id : undefined };
    };
    expect(take(0).id).toBe('a');
    expect(take(4999)).toEqual({ waiting: true, id: undefined });
    // 'a' is in its own cool-down, 'b' is free.
    expect(take(5000).id).toBe('b');
    // History of one: 'b' is recent, 'a' still cooling.
    expect(take(10_000)).toEqual({ waiting: true, id: undefined });
    voice.prune(100_000);
    expect(take(100_000).id).toBe('a');
  });
});

describe('CompanionVoice.speak: chance', () => {
  const warmNotReserved = { warmth: 1, reserve: 0 };
  it.each([
    { speakChance: 1, traits: { warmth: 0, reserve: 1 }, draws: [0.999], speaks: true, drawsUsed: 0 },
    { speakChance: 0.5, traits: warmNotReserved, draws: [0.599, 0], speaks: true, drawsUsed: 1 },
    { speakChance: 0.5, traits: warmNotReserved, draws: [0.601], speaks: false, drawsUsed: 1 },
    { speakChance: 0.9, traits: warmNotReserved, draws: [0.999], speaks: true, drawsUsed: 0 },
    { speakChance: 0.5, traits: warmNotReserved, draws: [Number.NaN], speaks: true, drawsUsed: 1 },
    { speakChance: 0.5, traits: warmNotReserved, draws: [1], speaks: false, drawsUsed: 1 },
  ])('speakChance $speakChance, draws $draws: speaks $speaks', ({ speakChance, traits, draws, speaks, drawsUsed }) => {
    const chatty = rule('r', 'tap', { speakChance });
    const { config, voice } = voiceWith([chatty], [line('only', ['tap'], 'hello')], {}, traits);
    let used = 0;
    const random = randomSequence(...draws);
    const counted = () => (used++, random());
    const speech = voice.speak(config, chatty, config.dialogue, 0, 'en', counted);
    expect(speech !== null).toBe(speaks);
    expect(used).toBe(drawsUsed);
  });

  it('a silent chance records nothing', () => {
    const shy = rule('r', 'tap', { speakChance: 0.5 });
    const { config, voice } = voiceWith([shy], [line('only', ['tap'], 'hello')], {}, warmNotReserved);
    expect(voice.speak(config, shy, config.dialogue, 0, 'en', () => 0.9)).toBeNull();
    expect(voice.options(config, [shy], frame, 0, 'en').pools.get(shy)?.length).toBe(1);
  });
});
