// Short-lived particles (hearts, blush, stars, confetti, sparks): spawned from bursts and emitters
// with an injected random source so tests can replay them, aged and moved each tick.
export type ParticleShape = 'heart' | 'star' | 'ribbon' | 'dot';
export type BurstKind = 'heart' | 'blush' | 'tail_star' | 'dizzy_star' | 'confetti' | 'sleep_pop';
export type Random = () => number;

export interface Particle {
  x: number;
  y: number;
  vx: number;
  vy: number;
  gravity: number;
  size: number;
  life: number;
  maxLife: number;
  color: string;
  shape: ParticleShape;
  rotation: number;
  spin: number;
}

export const BURST_KINDS: readonly BurstKind[] = ['heart', 'blush', 'tail_star', 'dizzy_star', 'confetti', 'sleep_pop'];
export const MAGIC_PARTICLE_CAP = 18;
export const WALL_SPARK_CAP = 10;

type Range = readonly [number, number];
const between = (random: Random, [low, high]: Range) => low + (high - low) * random();

function particle(fields: Partial<Particle> & Pick<Particle, 'x' | 'y' | 'vx' | 'vy' | 'size' | 'maxLife' | 'color' | 'shape'>): Particle {
  return { gravity: 0, life: 0, rotation: 0, spin: 0, ...fields };
}

interface ScatterRow {
  count: number;
  x: Range;
  y: Range;
  yPerched: Range;
  vx: Range;
  vy: Range;
  size: Range;
  life: Range;
  colors: readonly [string, string];
  shape: ParticleShape;
}

const SCATTER: Partial<Record<BurstKind | 'copy', ScatterRow>> = {
  heart: { count: 6, x: [70, 118], y: [42, 56], yPerched: [68, 82], vx: [-7.5, 7.5], vy: [-27, -16], size: [2.5, 3.7], life: [1, 1.28], colors: ['#FB7185', '#FDA4AF'], shape: 'heart' },
  blush: { count: 6, x: [68, 120], y: [91, 105], yPerched: [125, 139], vx: [-11, 11], vy: [-21, -11], size: [2.2, 3.1], life: [0.78, 0.98], colors: ['#FDA4AF', '#F472B6'], shape: 'dot' },
  tail_star: { count: 7, x: [28, 64], y: [136, 160], yPerched: [130, 154], vx: [-8, 10], vy: [-26, -12], size: [2, 3.1], life: [0.9, 1.15], colors: ['#FACC15', '#7DD3FC'], shape: 'star' },
  dizzy_star: { count: 7, x: [64, 122], y: [36, 50], yPerched: [64, 78], vx: [-13, 13], vy: [-23, -11], size: [2.1, 3.2], life: [1.1, 1.35], colors: ['#FDE047', '#38BDF8'], shape: 'star' },
  copy: { count: 6, x: [68, 120], y: [32, 56], yPerched: [66, 90], vx: [-10, 10], vy: [-28, -14], size: [2, 3.3], life: [0.95, 1.35], colors: ['#FACC15', '#34D399'], shape: 'star' },
};

const CONFETTI_COLORS = ['#FACC15', '#FB7185', '#38BDF8', '#A78BFA', '#34D399', '#F472B6'];

function scatter(row: ScatterRow, perched: boolean, random: Random): Particle[] {
  return Array.from({ length: row.count }, (_, i) =>
    particle({
      x: between(random, row.x),
      y: between(random, perched ? row.yPerched : row.y),
      vx: between(random, row.vx),
      vy: between(random, row.vy),
      size: between(random, row.size),
      maxLife: between(random, row.life),
      color: row.colors[i % 2],
      shape: row.shape,
    }),
  );
}

function confetti(perched: boolean, random: Random): Particle[] {
  return Array.from({ length: 16 }, (_, i) => {
    const angle = -Math.PI / 2 + between(random, [-0.85, 0.85]);
    const speed = between(random, [36, 74]);
    return particle({
      x: between(random, [78, 110]),
      y: perched ? 92 : 76,
      vx: Math.cos(angle) * speed,
      vy: Math.sin(angle) * speed - 12,
      gravity: 64,
      size: between(random, [2.3, 3.7]),
      maxLife: between(random, [1.2, 1.55]),
      color: CONFETTI_COLORS[i % CONFETTI_COLORS.length],
      shape: i % 3 === 0 ? 'star' : 'ribbon',
      rotation: between(random, [0, Math.PI * 2]),
      spin: between(random, [-5.5, 5.5]),
    });
  });
}

function sleepPop(perched: boolean, random: Random): Particle[] {
  return Array.from({ length: 8 }, (_, i) => {
    const angle = (i * Math.PI) / 4 + between(random, [0, 0.35]);
    const speed = between(random, [16, 32]);
    return particle({
      x: 108 + 4 * Math.cos(angle),
      y: (perched ? 118 : 104) + 4 * Math.sin(angle),
      vx: Math.cos(angle) * speed,
      vy: Math.sin(angle) * speed - 6,
      gravity: 22,
      size: between(random, [1.6, 2.6]),
      maxLife: between(random, [0.62, 0.8]),
      color: i % 2 === 0 ? '#7DD3FC' : '#DDD6FE',
      shape: 'dot',
    });
  });
}

export function spawnBurst(kind: BurstKind, perched: boolean, random: Random): Particle[] {
  if (kind === 'confetti') return confetti(perched, random);
  if (kind === 'sleep_pop') return sleepPop(perched, random);
  return scatter(SCATTER[kind]!, perched, random);
}

export function spawnCopyStars(perched: boolean, random: Random): Particle[] {
  return scatter(SCATTER.copy!, perched, random);
}

export function danceStar(random: Random): Particle {
  return particle({
    x: between(random, [42, 146]), y: between(random, [78, 126]), vx: between(random, [-8, 8]), vy: between(random, [-30, -16]),
    size: between(random, [1.8, 3.2]), maxLife: 0.95, color: random() < 0.5 ? '#FDE047' : '#38BDF8', shape: 'star',
  });
}

export function magicSpark(perched: boolean, accent: string, random: Random): Particle {
  const colors = [accent, '#FDE047', '#7DD3FC'];
  return particle({
    x: between(random, [46, 142]), y: between(random, perched ? [108, 156] : [116, 164]),
    vx: between(random, [-7, 7]), vy: between(random, [-34, -18]), size: between(random, [1.5, 2.7]), maxLife: 0.85,
    color: colors[Math.min(2, Math.floor(random() * 3))], shape: 'star',
  });
}

export function wallKeySpark(sparkX: number, random: Random): Particle {
  return particle({
    x: sparkX + between(random, [-3, 3]), y: between(random, [168.5, 170.5]), vx: between(random, [-5, 5]),
    vy: between(random, [-18, -10]), size: between(random, [1.15, 1.8]), maxLife: 0.34,
    color: random() < 0.65 ? '#FDE047' : '#7DD3FC', shape: 'dot',
  });
}

export function pawSpark(hand: 'left' | 'right', random: Random): Particle {
  const outward = between(random, [7, 16]);
  return particle({
    x: hand === 'left' ? 79 : 106, y: 150, vx: hand === 'left' ? -outward : outward, vy: between(random, [-23, -13]),
    size: between(random, [1.5, 2.5]), maxLife: 0.4, color: '#FDE047', shape: 'dot',
  });
}

// Ages and moves every particle; a perched sheet drops those that fall below the rim.
export function stepParticles(particles: Particle[], dt: number, perchedSheet: boolean): Particle[] {
  const alive: Particle[] = [];
  for (const p of particles) {
    p.life += dt;
    if (p.life >= p.maxLife) continue;
    p.vy += p.gravity * dt;
    p.rotation += p.spin * dt;
    p.x += p.vx * dt;
    p.y += p.vy * dt;
    if (perchedSheet && p.y > 175.5) continue;
    alive.push(p);
  }
  return alive;
}

export const particleOpacity = (p: Particle): number => 0.92 * Math.sin((Math.PI * p.life) / p.maxLife);
