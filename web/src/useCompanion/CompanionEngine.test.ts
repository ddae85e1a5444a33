import { describe, expect, it } from 'vitest';
import { line, randomSequence, rule, SampleFeed, script, type ScriptParts } from '../testing/companionScript';
import type { CompanionSample } from '../host';
import { CompanionEngine } from './CompanionEngine';

function drive(parts: ScriptParts, random: () => number = () => 0) {
  const engine = new CompanionEngine(script(parts), random);
  const feed = new SampleFeed();
  const step = (fields: Partial<CompanionSample> = {}, advanceMs = 250, hour = 12) => {
    const { sample, at } = feed.next(fields, advanceMs);
    return engine.step(sample, at, hour, 'en');
  };
  return { engine, feed, step };
}

const noGap = { gestureGapMs: 0, speechGapMs: 0 };

describe('CompanionEngine: on the rim', () => {
  const typing = [
    rule('tap.r', 'tap', { to: 'ack', gesture: 'nod', emotion: 'curious' }),
    rule('run.r', 'run', { to: 'rhythm', gesture: 'ear', priority: 60 }),
    rule('burst.r', 'burst', { to: 'rhythm', gesture: 'spark', priority: 70, emotion: 'playful' }),
    rule('pause.r', 'pause', { to: 'listening', gesture: 'ear', priority: 40 }),
    rule('rest.r', 'rest', { to: 'resting', gesture: 'still', priority: 42, emotion: 'sleepy', durationMs: 10_000 }),
  ];

  it('reacts to each typing phase once per run, falls back silently, and starts over on a new run', () => {
    const { step } = drive({ rules: typing, thresholds: noGap });
    const seen = (d: ReturnType<typeof step>) => [d.state, d.pose!.serial, d.pose!.gesture];
    expect(seen(step({ count: 1 }))).toEqual(['ack', 1, 'nod']);
    expect(seen(step({ count: 1 }))).toEqual(['ack', 1, 'nod']);
    expect(seen(step({ count: 1 }))).toEqual(['rhythm', 2, 'ear']);
    expect(seen(step({ count: 5 }, 100))).toEqual(['rhythm', 3, 'spark']);
    // Still a burst (the gesture itself is over after 500 ms).
    expect(seen(step({ count: 1, elapsedMs: 600 }, 600))).toEqual(['rhythm', 3, 'still']);
    // The burst's keys leave the last second: back to run, without a reaction.
    const fallen = step({ count: 1, elapsedMs: 600 }, 600);
    expect([fallen.state, fallen.pose!.serial]).toEqual(['rhythm', 3]);
    // 651 ms later: a new run, and tap reacts again.
    expect(seen(step({ count: 1, elapsedMs: 651 }, 651))).toEqual(['ack', 4, 'nod']);
  });

  it('falls to ready after 651 ms without keys, pauses at 2000 ms and rests at 6000 ms', () => {
    const { step } = drive({ rules: typing, thresholds: noGap });
    step({ count: 1 });
    const at = (advance: number) => {
      const d = step({}, advance);
      return [d.state, d.pose!.serial];
    };
    expect(at(650)).toEqual(['ack', 1]);
    expect(at(1)).toEqual(['ready', 1]);
    expect(at(1348)).toEqual(['ready', 1]);
    expect(at(1)).toEqual(['listening', 2]);
    expect(at(2000)).toEqual(['listening', 2]);
    expect(at(1999)).toEqual(['listening', 2]);
    const resting = step({}, 1);
    expect([resting.state, resting.pose!.serial, resting.expression]).toEqual(['resting', 3, 'sleepy']);
  });

  it('performs the arrival over a first key in the same sample, and the tap is lost', () => {
    const rules = [rule('arrive.r', 'arrive', { from: ['offWall'], to: 'ready', priority: 95, gesture: 'ear' }), typing[0]];
    const { step } = drive({ rules, thresholds: { gestureGapMs: 900 } });
    const first = step({ count: 1 });
    expect(first.pose).toMatchObject({ gesture: 'ear', serial: 1 });
    expect(first.state).toBe('ack');
    const later = step({ count: 1 }, 500);
    const after = step({ count: 1 }, 500);
    expect([later.pose!.serial, after.pose!.serial]).toEqual([1, 1]);
  });

  it.each([
    { targetChanged: true, ambient: { gesture: 'spark', serial: 2, durationMs: 500 } },
    { targetChanged: false, ambient: null },
  ])('leaving the wall with targetChanged $targetChanged', ({ targetChanged, ambient }) => {
    const rules = [typing[0], rule('leave.r', 'leave', { to: 'offWall', gesture: 'spark', priority: 100 })];
    const { step } = drive({ rules, thresholds: noGap });
    step({ count: 1 });
    const left = step({ perched: false, targetChanged });
    expect(left).toMatchObject({ state: 'offWall', pose: null, ambient, clearSpeech: true });
  });

  it('a new target while perched clears the performance and restarts at ready', () => {
    const { step } = drive({ rules: typing, thresholds: noGap });
    step({ count: 1 });
    step({ count: 1 });
    expect(step({ count: 1 }).state).toBe('rhythm');
    const moved = step({ targetChanged: true });
    expect(moved).toMatchObject({ state: 'ready', expression: null, clearSpeech: true });
    expect(moved.pose!.gesture).toBe('still');
    // The next key is the first of a new run on the new target.
    expect(step({ count: 1 }).pose).toMatchObject({ gesture: 'nod', serial: 3 });
  });

  it('a discontinuity while perched restarts everything and performs nothing on that sample', () => {
    const { step } = drive({ rules: typing, thresholds: noGap });
    step({ count: 1 });
    const broken = step({ count: 1, elapsedMs: 2001 });
    // Wall and keys start over (the sample still perches), but nothing is performed.
    expect(broken).toMatchObject({ state: 'ready', pose: { gesture: 'still', serial: 1 }, clearSpeech: true });
    expect(step({ count: 1 })).toMatchObject({ state: 'ack', pose: { gesture: 'nod', serial: 2 } });
  });

  it('keeps a performance until its gesture ends, and tells when to look again', () => {
    const { engine, step } = drive({ rules: typing, thresholds: noGap });
    const first = step({ count: 1 });
    expect(first.nextChangeAtMs).toBe(10_250 + 500);
    expect(engine.viewAt(10_749).pose!.gesture).toBe('nod');
    const ended = engine.viewAt(10_750);
    expect(ended).toMatchObject({ nextChangeAtMs: null, expression: null, emotion: 'calm', pose: { gesture: 'still' } });
    expect(engine.viewAt(Number.NaN).state).toBe('ack');
  });
});

describe('CompanionEngine: speech', () => {
  it('speaks on a reaction, clears the bubble when a new performance replaces a speaking one', () => {
    const rules = [rule('tap.r', 'tap', { speakChance: 1, to: 'ack' }), rule('run.r', 'run', { speakChance: 0, priority: 60 })];
    const dialogue = [line('hi', ['tap'], 'hello there')];
    const { step } = drive({ rules, dialogue, thresholds: noGap });
    const spoken = step({ count: 1 });
    expect(spoken.speech).toEqual({ id: 'hi', text: 'hello there', durationMs: 2000 });
    expect(spoken.nextChangeAtMs).toBe(10_250 + 500);
    step({ count: 1 });
    expect(step({ count: 1 })).toMatchObject({ speech: null, clearSpeech: true, pose: { serial: 2 } });
  });

  it('ends a speaking performance whose scene no longer holds', () => {
    const rules = [rule('tap.r', 'tap', { speakChance: 1, durationMs: 5000 })];
    const { step } = drive({ rules, dialogue: [line('hi', ['tap'], 'hello')], thresholds: noGap });
    expect(step({ count: 1 }).speech).not.toBeNull();
    expect(step({}, 1000).expression).toBe('calm');
    // 2000 ms after the key the tap no longer holds: performance and bubble end.
    expect(step({}, 1000)).toMatchObject({ expression: null, clearSpeech: true });
  });

  it.each([Number.NaN, 1])('a random source returning %s still picks a rule and a line', (value) => {
    const rules = [rule('tap.a', 'tap', { speakChance: 1 }), rule('tap.b', 'tap', { speakChance: 1, gesture: 'ear' })];
    const dialogue = [line('one', ['tap'], 'one'), line('two', ['tap'], 'two')];
    const d = drive({ rules, dialogue, thresholds: noGap }, () => value).step({ count: 1 });
    const last = value === 1;
    expect(d.pose!.gesture).toBe(last ? 'ear' : 'nod');
    expect(d.speech!.id).toBe(last ? 'two' : 'one');
  });
});

describe('CompanionEngine: on the desktop', () => {
  // Off the wall, 12 samples of typing build a 3 s session; the samples after them are idle.
  function workedThreeSeconds(parts: ScriptParts) {
    const run = drive({ ...parts, thresholds: { ...noGap, breakMs: 3000, ...parts.thresholds } });
    for (let i = 0; i < 13; i += 1) run.step({ count: 1, perched: false });
    return run;
  }
  const breakRule = rule('break.r', 'break', { speakChance: 1, gesture: 'spark', priority: 85 });

  it('a break whose lines are held back is not performed and stays armed', () => {
    const dialogue = [line('stretch', ['break'], 'Stretch?', { minQuietMs: 5000 })];
    const { step } = workedThreeSeconds({ rules: [breakRule], dialogue });
    let decision = step({ perched: false }, 2000);
    expect(decision.ambient).toBeNull();
    for (let quiet = 2000; quiet < 4750; quiet += 250) decision = step({ perched: false });
    expect(decision.speech).toBeNull();
    const spoken = step({ perched: false });
    expect(spoken.speech?.id).toBe('stretch');
    expect(spoken.ambient).toMatchObject({ gesture: 'spark' });
    // Once performed it waits for the session to end.
    expect(step({ perched: false }, 1000).ambient?.serial ?? 0).toBeLessThanOrEqual(spoken.ambient!.serial);
  });

  it('a break without a matching line is performed silently, once per session', () => {
    const { step } = workedThreeSeconds({ rules: [breakRule], dialogue: [] });
    const calm = step({ perched: false }, 2000);
    expect(calm).toMatchObject({ speech: null, ambient: { gesture: 'spark', serial: 1 } });
    for (let i = 0; i < 4; i += 1) step({ perched: false }, 500);
    expect(step({ perched: false }, 500).ambient).toBeNull();
  });

  it('performs the night once per night, again the next night', () => {
    const night = rule('night.r', 'night', { gesture: 'ear' });
    const { step } = drive({ rules: [night], thresholds: noGap });
    step({ perched: false }, 250, 23);
    expect(step({ perched: false }, 2000, 23).ambient).toMatchObject({ gesture: 'ear', serial: 1 });
    expect(step({ perched: false }, 2000, 0).ambient).toBeNull();
    expect(step({ perched: false }, 2000, 6).ambient).toBeNull();
    expect(step({ perched: false }, 2000, 22).ambient).toMatchObject({ serial: 2 });
  });

  it('cues idle and long idle on entry only, and the long idle expression lingers', () => {
    const rules = [
      rule('idle.r', 'idle', { gesture: 'ear', emotion: 'curious' }),
      rule('long.r', 'longIdle', { gesture: 'still', emotion: 'sleepy', priority: 46 }),
    ];
    const { step } = drive({ rules, thresholds: { ...noGap, idleMs: 4000, longIdleMs: 6000 } });
    const idleAt = (idleMs: number) => step({ perched: false, idleMs }, 500);
    expect(idleAt(3999).ambient).toBeNull();
    expect(idleAt(4000).ambient).toMatchObject({ gesture: 'ear', serial: 1 });
    expect(idleAt(6000)).toMatchObject({ expression: 'sleepy', ambient: null });
    expect(idleAt(9000).expression).toBe('sleepy');
    // Falling back to idle is not cued, and the long idle's expression goes.
    expect(idleAt(5000)).toMatchObject({ expression: null, ambient: null });
  });
});

describe('CompanionEngine: resets', () => {
  const rules = [rule('tap.r', 'tap', { to: 'ack', speakChance: 1, durationMs: 100 })];
  const dialogue = [line('a', ['tap'], 'one'), line('b', ['tap'], 'two')];

  it('an interrupt drops the wall but keeps the voice history', () => {
    const { engine, step } = drive({ rules, dialogue, thresholds: noGap });
    expect(step({ count: 1 }).speech!.id).toBe('a');
    expect(engine.interrupt()).toMatchObject({ state: 'offWall', pose: null, clearSpeech: true, expression: null });
    // Back on the wall after the line's time, 'a' is still in the history.
    expect(step({ count: 1 }, 2000).speech!.id).toBe('b');
  });

  it('a disabled sample resets like an interrupt', () => {
    const { step } = drive({ rules, dialogue, thresholds: noGap });
    step({ count: 1 });
    expect(step({ enabled: false, count: 4 })).toMatchObject({ state: 'offWall', pose: null, clearSpeech: true });
  });

  it('a new profile clears the presentation now and the bubble at the next sample', () => {
    const { engine, step } = drive({ rules, dialogue, thresholds: noGap });
    step({ count: 1 });
    const restyled = script({ rules: [rule('tap.r', 'tap', { to: 'focus' })] });
    expect(engine.replaceConfig(restyled)).toMatchObject({ state: 'focus', clearSpeech: true, expression: null });
    expect(step({}, 100).clearSpeech).toBe(true);
    expect(step({}, 100).clearSpeech).toBe(false);
  });

  it('an ignored sample still carries a pending clear', () => {
    const { engine, feed } = drive({ rules, dialogue });
    engine.replaceConfig(script({ rules }));
    const { sample, at } = feed.next();
    expect(engine.step({ ...sample, seq: 0 }, at, 12, 'en').clearSpeech).toBe(true);
    expect(engine.step({ ...sample, seq: 0 }, at, 12, 'en').clearSpeech).toBe(false);
  });

  it('uses the random source in order (a fixed sequence gives the same choices)', () => {
    const twins = [rule('tap.a', 'tap', { to: 'ack' }), rule('tap.b', 'tap', { to: 'rhythm' })];
    const first = drive({ rules: twins }, randomSequence(0.99)).step({ count: 1 });
    const second = drive({ rules: twins }, randomSequence(0.99)).step({ count: 1 });
    expect([first.state, second.state]).toEqual(['rhythm', 'rhythm']);
  });
});
