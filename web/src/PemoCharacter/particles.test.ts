import { describe, expect, it } from 'vitest';
import { BURST_KINDS, magicSpark, particleOpacity, spawnBurst, stepParticles, wallKeySpark } from './particles';
import { seededRandom as seeded } from '../shared/seededRandom';

describe('particles', () => {
  it.each([
    ['heart', 6, [70, 118], [42, 56], [68, 82]],
    ['blush', 6, [68, 120], [91, 105], [125, 139]],
    ['tail_star', 7, [28, 64], [136, 160], [130, 154]],
    ['dizzy_star', 7, [64, 122], [36, 50], [64, 78]],
    ['confetti', 16, [78, 110], [76, 76], [92, 92]],
    ['sleep_pop', 8, [104, 112], [100, 108], [114, 122]],
  ] as const)('a %s burst has %i particles inside its ranges, standing and perched', (kind, count, xs, ys, ysPerched) => {
    for (const [perched, range] of [[false, ys], [true, ysPerched]] as const) {
      const burst = spawnBurst(kind, perched, seeded(7));
      expect(burst).toHaveLength(count);
      for (const p of burst) {
        expect(p.x).toBeGreaterThanOrEqual(xs[0]);
        expect(p.x).toBeLessThanOrEqual(xs[1]);
        expect(p.y).toBeGreaterThanOrEqual(range[0]);
        expect(p.y).toBeLessThanOrEqual(range[1]);
      }
    }
  });

  it('replays a seeded burst exactly and alternates colours from the first', () => {
    expect(spawnBurst('heart', false, seeded(3))).toEqual(spawnBurst('heart', false, seeded(3)));
    expect(spawnBurst('heart', false, seeded(3)).map((p) => p.color).slice(0, 3)).toEqual(['#FB7185', '#FDA4AF', '#FB7185']);
    const confetti = spawnBurst('confetti', false, seeded(3));
    expect(confetti.map((p) => p.shape).slice(0, 4)).toEqual(['star', 'ribbon', 'ribbon', 'star']);
    expect(confetti.every((p) => p.gravity === 64 && p.vy < 0)).toBe(true);
  });

  it('bursts add at most 16 particles', () => {
    for (const kind of BURST_KINDS) expect(spawnBurst(kind, false, seeded(1)).length).toBeLessThanOrEqual(16);
  });

  it('ages, moves and drops particles; a perched sheet drops those below the rim', () => {
    const [spark] = [wallKeySpark(94, seeded(2))];
    expect(spark.y).toBeGreaterThanOrEqual(168.5);
    const falling = { ...magicSpark(false, '#38BDF8', seeded(4)), y: 175, vy: 60 };
    expect(stepParticles([falling], 0.1, true)).toHaveLength(0);
    const p = { ...magicSpark(false, '#38BDF8', seeded(4)) };
    const y0 = p.y;
    const [moved] = stepParticles([p], 0.1, false);
    expect(moved.y).toBeLessThan(y0);
    expect(particleOpacity(moved)).toBeCloseTo(0.92 * Math.sin((Math.PI * 0.1) / 0.85));
    expect(stepParticles([moved], 1, false)).toHaveLength(0);
  });

  it('picks the magic colours a third each', () => {
    const colours = new Set(Array.from({ length: 60 }, (_, i) => magicSpark(true, '#A855F7', seeded(i)).color));
    expect(colours).toEqual(new Set(['#A855F7', '#FDE047', '#7DD3FC']));
  });
});
