import { describe, expect, it } from 'vitest';
import { accentRgb, HeadFollower, type FollowerStepInput } from './HeadFollower';

const head = { x: 94, y: 91, angleDeg: 2.6, clipY: 220 };

function stepper(follower: HeadFollower, base: Partial<FollowerStepInput> = {}) {
  return (nowMs: number, change: Partial<FollowerStepInput> = {}) =>
    follower.step({
      nowMs, dt: 1 / 60, head, perched: false, mirrorWalk: false, clipName: 'idle_loop', motionState: 'idle',
      castingOrThinking: false, accentHex: '#38BDF8', farewell: false, reducedMotion: false, ...base, ...change,
    });
}

describe('HeadFollower', () => {
  it('waits 120 ms after boot, spawns over 460 ms with the flash ring in the first 280 ms, then shows', () => {
    const follower = new HeadFollower({ immediate: false, bootNowMs: 1000 });
    const step = stepper(follower);
    expect(step(1100)).toMatchObject({ phase: 'boot_wait', visible: false });
    expect(step(1120).phase).toBe('spawning');
    expect(step(1200).flashRingProgress).toBeGreaterThan(0);
    expect(step(1400).flashRingProgress).toBe(-1);
    expect(step(1579).phase).toBe('spawning');
    expect(step(1580)).toMatchObject({ phase: 'visible', visible: true, flashRingProgress: -1 });
  });

  it.each([
    [{ motionState: 'sleepy' }], [{ motionState: 'dizzy' }], [{ farewell: true }], [{ clipName: 'dizzy_single' }],
  ])('hides for %o with a 320 ms despawn that shows embers', (hide) => {
    const follower = new HeadFollower({ immediate: true, bootNowMs: 0 });
    const step = stepper(follower);
    expect(step(10).phase).toBe('visible');
    expect(step(20, hide).phase).toBe('despawning');
    expect(step(250, hide).emberProgress).toBeGreaterThan(0.25);
    expect(step(339, hide).phase).toBe('despawning');
    expect(step(340, hide)).toMatchObject({ phase: 'hidden', visible: false, alpha: 0 });
    expect(step(400).phase).toBe('spawning');
  });

  it('under reduced motion shows and hides at once without hover or spin', () => {
    const follower = new HeadFollower({ immediate: false, bootNowMs: 0 });
    const step = stepper(follower, { reducedMotion: true });
    const shown = step(0);
    expect(shown).toMatchObject({ phase: 'visible', scaleX: 0.84, scaleY: 0.84, rotDeg: 0, y: 19 });
    expect(step(10, { motionState: 'sleepy' }).phase).toBe('hidden');
    expect(step(20, { castingOrThinking: true }).rotDeg).toBe(0);
  });

  it('follows the head within 34..146, mirrored on a mirrored walk, above it by 72 or 83 perched', () => {
    const follower = new HeadFollower({ immediate: true, bootNowMs: 0 });
    const step = stepper(follower, { reducedMotion: true });
    expect(step(0, { head: { ...head, x: 10 } }).x).toBe(34);
    expect(step(1, { head: { ...head, x: 60 }, mirrorWalk: true }).x).toBe(120);
    expect(step(2, { head: { ...head, y: 140 }, perched: true }).y).toBe(57);
    expect(step(3, { head: { ...head, y: 50 } }).y).toBe(15);
  });

  it('springs toward a moved head with a capped step and settles', () => {
    const stalled = new HeadFollower({ immediate: true, bootNowMs: 0 });
    const capped = new HeadFollower({ immediate: true, bootNowMs: 0 });
    stepper(stalled)(0);
    stepper(capped)(0);
    stepper(stalled)(16, { head: { ...head, x: 130 }, dt: 5 });
    stepper(capped)(16, { head: { ...head, x: 130 }, dt: 0.05 });
    expect(stalled.x).toBe(capped.x);
    const follower = new HeadFollower({ immediate: true, bootNowMs: 0 });
    const step = stepper(follower);
    step(0);
    for (let t = 32; t < 3000; t += 16) step(t, { head: { ...head, x: 130 } });
    expect([follower.x, follower.vx]).toEqual([130, 0]);
  });

  it('spins once over 540 ms after a combo and sinks in pink for 420 ms after a pat', () => {
    const follower = new HeadFollower({ immediate: true, bootNowMs: 0 });
    const step = stepper(follower, { reducedMotion: false });
    follower.notifyCombo(1000);
    expect(follower.isAnimatingContinuously({ nowMs: 1559, clipName: 'idle_loop', motionState: 'idle', castingOrThinking: false, farewell: false })).toBe(true);
    expect(step(1270)).toMatchObject({ strokeHex: '#FACC15' });
    follower.notifyPat(5000);
    expect(step(5210).strokeHex).toBe('#FDA4AF');
    expect(step(5430).strokeHex).toBe('#6EE0FC');
    expect(follower.isAnimatingContinuously({ nowMs: 5430, clipName: 'idle_loop', motionState: 'idle', castingOrThinking: false, farewell: false })).toBe(false);
  });

  it.each([
    ['#A855F7', [168, 85, 247]], ['  a855f7 ', [168, 85, 247]], ['#abc', [56, 189, 248]], ['red', [56, 189, 248]],
  ])('reads accent %s', (hex, rgb) => {
    expect(accentRgb(hex)).toEqual(rgb);
  });
});
