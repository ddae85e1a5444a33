import { describe, expect, it } from 'vitest';
import { MotionLeaseManager } from './MotionLeaseManager';
import { MotionPriority } from './motionCatalogue';
import { greetingSlot, planTransition } from './transitionPlanner';

const clips = (from: Parameters<typeof planTransition>[0], to: Parameters<typeof planTransition>[1]) =>
  planTransition(from, to).queue.map((e) => `${e.clip}×${e.speedMul}`);

describe('MotionLeaseManager', () => {
  it('merges a second pat 50 ms later and replaces it 120 ms later', () => {
    const leases = new MotionLeaseManager();
    const first = leases.requestOverride('pat', 600, 1000);
    expect(first).toEqual({ accepted: true, restartClip: true, effectiveState: 'pat', token: 2, impulseBounce: 0.02 });
    const merged = leases.requestOverride('pat', 900, 1050);
    expect(merged).toEqual({ accepted: true, restartClip: false, effectiveState: 'pat', token: 3, impulseBounce: 0.018 });
    expect(leases.lease?.expiresAtMs).toBe(1950);
    const replaced = leases.requestOverride('pat', 600, 1120);
    expect(replaced).toMatchObject({ accepted: true, restartClip: true, token: 4 });
    expect(leases.lease?.startedAtMs).toBe(1120);
  });

  it('lets a higher sub-rank replace within the merge window, a lower one only extend', () => {
    const leases = new MotionLeaseManager();
    leases.requestOverride('thinking', 1000, 0);
    expect(leases.requestOverride('happy', 1000, 30)).toMatchObject({ restartClip: true, effectiveState: 'happy' });
    expect(leases.requestOverride('thinking', 1000, 60)).toMatchObject({ accepted: true, restartClip: false, effectiveState: 'happy' });
  });

  it('refuses a P1 request during a P2 lease with no bounce, and non-drag requests while peeking with 0.018', () => {
    const leases = new MotionLeaseManager();
    leases.requestOverride('pat', 1000, 0);
    expect(leases.requestOverride('typing', 1000, 10)).toEqual({ accepted: false, restartClip: false, effectiveState: 'pat', token: 2, impulseBounce: 0 });
    const perched = new MotionLeaseManager();
    perched.setBaseState('peeking', 0);
    expect(perched.requestOverride('happy', 500, 10)).toEqual({ accepted: false, restartClip: false, effectiveState: 'peeking', token: 0, impulseBounce: 0.018 });
    expect(perched.requestOverride('lifted', 500, 10)).toMatchObject({ accepted: true, impulseBounce: 0.02 });
  });

  it('gives a hold of 0 a 16 ms lease, while an extension adds the hold without the minimum', () => {
    const leases = new MotionLeaseManager();
    leases.requestOverride('groom_ear', 0, 100);
    expect(leases.lease?.expiresAtMs).toBe(116);
    expect(leases.current(115)).toBe('groom_ear');
    expect(leases.current(116)).toBe('idle');
    leases.requestOverride('groom_ear', 0, 200);
    leases.requestOverride('groom_ear', 5, 210);
    expect(leases.lease?.expiresAtMs).toBe(216);
  });

  it('ignores a stale token after an extension, ends on the current one', () => {
    const leases = new MotionLeaseManager();
    const first = leases.requestOverride('pat', 500, 0);
    const second = leases.requestOverride('pat', 500, 20);
    expect(leases.completeToken(first.token, 30)).toBe('pat');
    expect(leases.completeToken(second.token, 40)).toBe('idle');
  });

  it('ends even a drag lease when the base state becomes peeking; a lower base keeps it', () => {
    const leases = new MotionLeaseManager();
    leases.requestOverride('lifted', 5000, 0);
    expect(leases.setBaseState('typing', 10)).toBe('lifted');
    expect(leases.setBaseState('peeking', 20)).toBe('peeking');
    expect(leases.hasActiveLease(20)).toBe(false);
  });

  it('cancels at or below a priority and clears all at once', () => {
    const leases = new MotionLeaseManager();
    leases.requestOverride('sip_cocoa', 2650, 0);
    expect(leases.cancelBelowOrEqual(MotionPriority.P0_AMBIENT, 10)).toBe('idle');
    leases.requestOverride('pat', 600, 20);
    expect(leases.cancelBelowOrEqual(MotionPriority.P1_ACTIVE, 30)).toBe('pat');
    expect(leases.clearAll()).toBe('idle');
  });
});

describe('planTransition', () => {
  it.each([
    ['typing', 'idle', ['typing_end×1', 'idle_loop×1'], false, 0.01],
    ['idle', 'typing', ['typing_start×1.35', 'typing_loop×1'], true, 0.015],
    ['idle', 'pat', ['pat_single×1', 'idle_loop×1'], true, 0.02],
    ['lifted', 'idle', ['land_bounce×1', 'idle_loop×1'], false, 0.01],
    ['happy', 'thinking', ['happy_end×1', 'thinking_start×1', 'thinking_loop×1'], false, 0.02],
    ['lifted', 'happy', ['land_bounce×1', 'happy_start×1', 'happy_loop×1'], true, 0.02],
    ['idle', 'lifted', ['lifted_start×1', 'lifted_loop×1'], true, 0.024],
    ['idle', 'peeking', ['peeking_start×1.12', 'peeking_loop×1'], true, 0.015],
    ['typing', 'peeking', ['typing_to_peeking×1.2', 'peeking_loop×1'], true, 0.014],
    ['peeking', 'dancing', ['peeking_to_dancing×1', 'dancing_loop×1'], false, 0.012],
    ['magic_cast', 'happy', ['magic_cast_to_happy×1', 'happy_loop×1'], true, 0.02],
    ['dancing', 'cooldown', ['dancing_to_cooldown×1', 'cooldown_loop×1'], false, 0],
  ] as const)('%s → %s', (from, to, queue, preempt, bounce) => {
    const plan = planTransition(from, to);
    expect(clips(from, to)).toEqual(queue);
    expect([plan.preemptImmediate, plan.impulseBounce]).toEqual([preempt, bounce]);
  });

  it('plans nothing for a state to itself', () => {
    expect(planTransition('typing', 'typing')).toEqual({ queue: [], preemptImmediate: false, impulseBounce: 0 });
  });
});

describe('greetingSlot', () => {
  it.each([
    [5.9, null], [23.5, 'late_night'], [-1, 'late_night'], [10, null], [9.99, 'morning'], [6, 'morning'],
    [14, 'afternoon'], [16.9, 'afternoon'], [17, null], [0, 'late_night'], [3, 'late_night'], [4, null],
    [Number.NaN, null], [Number.POSITIVE_INFINITY, null], [47, 'late_night'],
  ])('hour %s → %s', (hour, slot) => {
    expect(greetingSlot(hour)).toBe(slot);
  });
});
