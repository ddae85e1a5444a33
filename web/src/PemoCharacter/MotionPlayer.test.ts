import { describe, expect, it } from 'vitest';
import { MotionPlayer, type TickContext } from './MotionPlayer';

const tick = (player: MotionPlayer, now: number, dt: number, change: Partial<TickContext> = {}) =>
  player.advance({ dt, now, sheetResident: true, casting: false, interactive: true, reduced: false, degraded: false, wallPose: null, ...change });

function perchedPlayer(clip = 'peeking_loop', position = 0) {
  const player = new MotionPlayer('peeking', clip, 0);
  player.position = position;
  return player;
}

describe('MotionPlayer', () => {
  it('plays a plan: idle → typing starts typing_start at 1.35 and moves on to typing_loop', () => {
    const player = new MotionPlayer('idle', 'idle_loop', 0);
    player.changeState('typing', 100);
    expect(player.current).toEqual({ clip: 'typing_start', speedMul: 1.35 });
    expect(player.bounce).toBe(0.015);
    tick(player, 300, 0.2);
    expect(player.current.clip).toBe('typing_loop');
  });

  it('ends a one-shot in idle_loop and the state idle', () => {
    const player = new MotionPlayer('idle', 'idle_loop', 0);
    player.changeState('pat', 0);
    tick(player, 700, 0.7);
    expect(player.current.clip).toBe('idle_loop');
    tick(player, 800, 0.1);
    expect(player.queue).toEqual([]);
    player.changeState('typing', 900);
    const done = new MotionPlayer('idle', 'land_bounce', 0);
    tick(done, 500, 0.5);
    expect([done.current.clip, done.state]).toEqual(['idle_loop', 'idle']);
  });

  it('holds the frame while the sheet is missing for up to 420 ms after the clip started', () => {
    const player = new MotionPlayer('idle', 'idle_loop', 0);
    player.changeState('dancing', 0);
    tick(player, 419, 0.1, { sheetResident: false });
    expect(player.position).toBe(0);
    tick(player, 420, 0.1, { sheetResident: false });
    expect(player.position).toBeGreaterThan(0);
  });

  it('winds a perched loop forward to its seam before a non-pre-empting plan (frame 20: 12 frames in 60 ms)', () => {
    const player = perchedPlayer('peeking_listen_loop', 20);
    player.changeState('dancing', 0);
    expect(player.current.clip).toBe('peeking_listen_loop');
    tick(player, 30, 0.03);
    expect(player.position).toBeCloseTo(26);
    tick(player, 59, 0.029);
    expect(player.current.clip).toBe('peeking_listen_loop');
    tick(player, 61, 0.002);
    expect(player.current.clip).toBe('peeking_to_dancing');
  });

  it('returning to peeking while peeking_end is at frame 3 restarts peeking_start at 3.25 and 1.18', () => {
    const player = new MotionPlayer('idle', 'peeking_end', 0);
    player.position = 3;
    player.changeState('peeking', 10);
    expect(player.current).toEqual({ clip: 'peeking_start', speedMul: 1.18 });
    expect(player.position).toBeCloseTo(3.25);
    expect(player.queue).toEqual([{ clip: 'peeking_loop', speedMul: 1 }]);
  });

  it('stays in a perched loop when peeking is asked again', () => {
    const player = perchedPlayer('peeking_rest_loop', 5);
    player.changeState('idle', 0);
    player.changeState('peeking', 10);
    expect([player.current.clip, player.queue]).toEqual(['peeking_rest_loop', []]);
  });

  it('alternates paws on the wall, both within 34 ms, both on every ninth seq, a tap at most every 45 ms', () => {
    const player = perchedPlayer();
    expect(player.keyStrike({ seq: 1, hand: 'right', state: 'peeking' }, 1000)).toEqual({ kind: 'wall', sparkX: 80.5 });
    expect(player.position).toBe(1);
    expect(player.keyStrike({ seq: 2, hand: 'left', state: 'peeking' }, 1020)).toEqual({ kind: 'wall', sparkX: 94 });
    expect(player.position).toBe(1);
    expect(player.keyStrike({ seq: 3, hand: 'left', state: 'peeking' }, 1100)).toEqual({ kind: 'wall', sparkX: 80.5 });
    expect(player.keyStrike({ seq: 9, hand: 'right', state: 'peeking' }, 1300)).toEqual({ kind: 'wall', sparkX: 94 });
    expect(player.position).toBe(17);
    expect(player.keyStrike({ seq: 9, hand: 'right', state: 'peeking' }, 1400)).toBeNull();
  });

  it('runs a wall tap at 32 fps to its end, then cycles 23..31.95, then listens once the strikes stop', () => {
    const player = perchedPlayer();
    player.keyStrike({ seq: 1, hand: 'left', state: 'peeking' }, 1000);
    tick(player, 1100, 0.1);
    expect(player.position).toBeCloseTo(4.2);
    tick(player, 1150, 0.1);
    expect(player.position).toBeCloseTo(7.4);
    tick(player, 1200, 0.1);
    expect(player.position).toBe(23);
    tick(player, 1300, 0.1);
    expect(player.position).toBeCloseTo(24.05);
    tick(player, 2000, 0.05);
    expect([player.current.clip, player.current.speedMul]).toEqual(['peeking_listen_loop', 1.05]);
  });

  it('winds to the magic loop while casting and back after', () => {
    const player = perchedPlayer('peeking_loop', 4);
    tick(player, 10, 0.01, { casting: true });
    expect(player.position).toBeCloseTo(2);
    tick(player, 20, 0.01, { casting: true });
    expect(player.current.clip).toBe('peeking_magic_loop');
    tick(player, 120, 0.1, { casting: true });
    expect(player.position).toBeCloseTo(1.8);
    tick(player, 130, 0.01);
    expect(player.current.clip).toBe('peeking_loop');
  });

  it('follows the wall pose clip and speed', () => {
    const player = perchedPlayer();
    tick(player, 100, 0.5, { wallPose: { clip: 'peeking_rest_loop', speed: 0.5, fallbackClip: 'peeking_loop' } });
    expect(player.current).toEqual({ clip: 'peeking_rest_loop', speedMul: 0.5 });
    expect(player.position).toBeCloseTo(2);
  });

  it('taps the typing loop by hand and remembers a hand until typing_loop starts', () => {
    const player = new MotionPlayer('idle', 'idle_loop', 0);
    player.changeState('typing', 0);
    expect(player.keyStrike({ seq: 1, hand: 'right', state: 'typing' }, 10)).toEqual({ kind: 'paw', hand: 'right' });
    expect(player.bounce).toBe(0.014);
    tick(player, 300, 0.3);
    expect([player.current.clip, player.position]).toEqual(['typing_loop', 8]);
    tick(player, 400, 0.1);
    expect(player.position).toBeCloseTo(10.8);
    tick(player, 500, 0.1);
    player.keyStrike({ seq: 2, hand: 'left', state: 'typing' }, 500);
    expect(player.position).toBe(0);
  });
});
