import { describe, expect, it } from 'vitest';
import { goldenPayload } from '../testing/goldenPayloads';
import { defaultCompanionProfile } from '../companionData';
import { type CompanionSampleEvent } from '../host';
import { CompanionEngine } from './CompanionEngine';
import { isFreshObservation } from './isFreshObservation';
import { SampleReceiver } from './SampleReceiver';

const WALL = 1_800_000_000_000;
const sample = (seq: number) => ({ seq, count: 0, elapsedMs: 250, idleMs: 0, perched: true, targetChanged: false, enabled: true });
const event = (seq: number, observedAtMs: number) => ({ sample: sample(seq), observedAtMs });

describe('isFreshObservation', () => {
  it.each([
    [-51, false], [-50, true], [0, true], [500, true], [501, false],
  ])('observed %i ms ago: %s', (age, fresh) => {
    expect(isFreshObservation(WALL - age, WALL)).toBe(fresh);
  });

  it.each([Number.NaN, Number.POSITIVE_INFINITY, '1800000000000', null, undefined])('a stamp %j is not fresh', (stamp) => {
    expect(isFreshObservation(stamp as number, WALL)).toBe(false);
  });
});

describe('SampleReceiver', () => {
  it('places a fresh sample on the page clock by its age', () => {
    const receiver = new SampleReceiver();
    expect(receiver.receive(event(1, WALL - 120), WALL, 5000)).toEqual({ reset: false, at: 4880 });
    // Observed slightly ahead of the wall clock: taken as now.
    expect(receiver.receive(event(2, WALL + 40), WALL, 5000)).toEqual({ reset: false, at: 5000 });
    // Older than the page itself: page time 0.
    expect(new SampleReceiver().receive(event(3, WALL - 300), WALL, 100)).toEqual({ reset: false, at: 0 });
  });

  it('resets once for a stale first sample, then drops stale ones quietly', () => {
    const receiver = new SampleReceiver();
    expect(receiver.receive(event(1, WALL - 501), WALL, 5000)).toEqual({ reset: true, at: null });
    expect(receiver.receive(event(2, WALL + 300), WALL + 900, 5900)).toEqual({ reset: false, at: null });
    expect(receiver.receive(event(3, WALL + 1000), WALL + 1000, 6000)).toEqual({ reset: false, at: 6000 });
    // The first stale one after fresh ones resets again.
    expect(receiver.receive(event(4, WALL), WALL + 1250, 6250)).toEqual({ reset: true, at: null });
  });

  it('ignores samples observed before an interrupt, without a second reset', () => {
    const receiver = new SampleReceiver();
    receiver.receive(event(1, WALL), WALL, 5000);
    receiver.interrupt(WALL + 100);
    expect(receiver.receive(event(2, WALL + 99), WALL + 150, 5150)).toEqual({ reset: false, at: null });
    expect(receiver.receive(event(3, WALL + 100), WALL + 150, 5150)).toEqual({ reset: false, at: 5100 });
  });

  it.each([
    { what: 'by 1000 ms: no jump', shift: 1000, reset: false },
    { what: 'by 1001 ms: one reset', shift: 1001, reset: true },
    { what: 'backwards by 1001 ms', shift: -1001, reset: true },
  ])('the wall clock moving against the page clock $what', ({ shift, reset }) => {
    const receiver = new SampleReceiver();
    receiver.receive(event(1, WALL), WALL, 5000);
    const wall = WALL + 250 + shift;
    expect(receiver.receive(event(2, wall), wall, 5250)).toEqual({ reset, at: 5250 });
    expect(receiver.receive(event(3, wall + 250), wall + 250, 5500).reset).toBe(false);
  });

  it('a clock jump lifts the interrupt barrier', () => {
    const receiver = new SampleReceiver();
    receiver.receive(event(1, WALL), WALL, 5000);
    receiver.interrupt(WALL + 100);
    // The wall clock went back an hour: the sample is observed "before" the interrupt, yet fresh.
    const back = WALL - 3_600_000;
    expect(receiver.receive(event(2, back), back, 5300)).toEqual({ reset: true, at: 5300 });
  });

  it.each([
    ['no payload', null],
    ['a text payload', 'focus'],
    ['no sample', { observedAtMs: WALL }],
    ['a sample that is not an object', { sample: 7, observedAtMs: WALL }],
    ['seq not an integer', { sample: { ...sample(2), seq: 2.5 }, observedAtMs: WALL }],
    ['seq not above the last', event(1, WALL)],
  ])('ignores %s and changes nothing', (_what, payload) => {
    const receiver = new SampleReceiver();
    receiver.receive(event(1, WALL), WALL, 5000);
    expect(receiver.receive(payload, WALL, 5000)).toEqual({ reset: false, at: null });
    expect(receiver.receive(event(2, WALL + 10), WALL + 10, 5010)).toEqual({ reset: false, at: 5010 });
  });

  it('a stamp that is not a number is stale', () => {
    const receiver = new SampleReceiver();
    expect(receiver.receive({ sample: sample(1), observedAtMs: String(WALL) }, WALL, 0)).toEqual({ reset: true, at: null });
  });
});

describe('the back end\'s golden payloads', () => {
  it('a companion sample as the back end writes it is read, placed on the page clock and perches the character', () => {
    const event = goldenPayload<CompanionSampleEvent>('companion-sample.typing-perched');
    const { reset, at } = new SampleReceiver().receive(event, event.observedAtMs + 120, 9000);
    expect({ reset, at }).toEqual({ reset: false, at: 8880 });
    const decision = new CompanionEngine(defaultCompanionProfile, () => 0).step(event.sample, at!, 12, 'en');
    expect(decision.pose).not.toBeNull();
    expect(decision.state).not.toBe('offWall');
  });

  it('an interrupt reason is a bare text', () => {
    expect(goldenPayload('companion-interrupt.drag')).toBe('drag');
  });
});
