import { afterEach, describe, expect, it, vi } from 'vitest';
import type { SpriteSheet } from './sheetLoader';

// Sheets arrive when a test says so; every other load stays pending.
const arrivals = new Map<string, { resolve: (sheet: SpriteSheet) => void; reject: (error: Error) => void }>();
vi.mock('./sheetLoader', () => ({
  loadSpriteSheet: (key: string) => new Promise<SpriteSheet>((resolve, reject) => arrivals.set(key, { resolve, reject })),
  closeSheet: (sheet: SpriteSheet) => sheet.close(),
}));

const { CharacterScene } = await import('./CharacterScene');

const STILL_KEY = '/first-frames/classic.webp';
const IDLE_KEY = '/sprites/idle_loop.webp';

function sheet(name: string, frames: number): SpriteSheet {
  return { image: { name } as unknown as CanvasImageSource, storedWidth: frames * 360, frameCount: frames, scale: 0.5, width: frames * 180, top: 0, rows: 220, bytes: frames * 180 * 220 * 4, close: vi.fn() };
}

// A 2D context that records the pictures drawn and does nothing else.
function recordingCanvas() {
  const draws: Array<{ image: string; sx: number }> = [];
  const inert: object = new Proxy(() => inert, { get: (_t, prop) => (prop === Symbol.toPrimitive ? () => 0 : inert), apply: () => inert });
  const ctx = new Proxy({} as Record<string | symbol, unknown>, {
    get: (target, prop) => {
      if (prop === 'drawImage') return (image: { name: string }, sx: number) => draws.push({ image: image.name, sx });
      return prop in target ? target[prop] : inert;
    },
    set: (target, prop, value) => ((target[prop] = value), true),
  });
  const canvas = { width: 180, height: 220, dataset: {} as DOMStringMap, ownerDocument: { createElement: () => ({ getContext: () => ctx }) }, getContext: () => ctx };
  return { canvas: canvas as unknown as HTMLCanvasElement, draws };
}

function scene() {
  const { canvas, draws } = recordingCanvas();
  const character = new CharacterScene(
    {
      canvas, props: () => ({ motionState: 'idle', interactive: true }), customArt: null,
      role: () => ({ id: 'none', accentHex: '#f6c658' }), reducedMotion: () => false, devicePixelRatio: () => 1,
    },
    0,
  );
  return { character, draws };
}

async function arrive(key: string, value: SpriteSheet | Error): Promise<void> {
  await vi.waitFor(() => expect(arrivals.has(key)).toBe(true));
  if (value instanceof Error) arrivals.get(key)!.reject(value);
  else arrivals.get(key)!.resolve(value);
  for (let i = 0; i < 10; i++) await Promise.resolve();
}

function run(character: InstanceType<typeof CharacterScene>, from: number, to: number): void {
  for (let t = from; t <= to; t += 16) character.frame(t);
}

afterEach(() => arrivals.clear());

describe('CharacterScene first frame', () => {
  it('asks for the idle still before any other sheet', () => {
    scene();
    expect([...arrivals.keys()][0]).toBe(STILL_KEY);
  });

  it('draws the idle still before the strip arrives, then the strip from its first frame on, and lets the still go', async () => {
    const { character, draws } = scene();
    const still = sheet('still', 1);
    await arrive(STILL_KEY, still);
    run(character, 0, 1500);
    expect(draws.length).toBeGreaterThan(0);
    expect(draws.every((d) => d.image === 'still' && d.sx === 0)).toBe(true);
    expect(character.budget.usedBytes()).toBeGreaterThanOrEqual(still.bytes);

    const strip = sheet('idle', 24);
    await arrive(IDLE_KEY, strip);
    const before = draws.length;
    run(character, 1516, 4000);
    const after = draws.slice(before);
    // No jump: the strip takes over at the still's frame, then plays on.
    expect(after[0]).toEqual({ image: 'idle', sx: 0 });
    expect(after.every((d) => d.image === 'idle')).toBe(true);
    expect(new Set(after.map((d) => d.sx)).size).toBeGreaterThan(1);
    expect(still.close).toHaveBeenCalled();
    expect(character.idleStill.cache.countedBytes).toBe(0);
    character.dispose();
  });

  it('draws nothing from the still once the strip came first, and closes the late still', async () => {
    const { character, draws } = scene();
    await arrive(IDLE_KEY, sheet('idle', 24));
    run(character, 0, 200);
    const late = sheet('still', 1);
    await arrive(STILL_KEY, late);
    run(character, 216, 1000);
    expect(draws.length).toBeGreaterThan(0);
    expect(draws.some((d) => d.image === 'still')).toBe(false);
    expect(late.close).toHaveBeenCalled();
    expect(character.idleStill.cache.countedBytes).toBe(0);
    character.dispose();
  });

  it('lets the still go when the idle strip fails, so the stage shows what it shows without art', async () => {
    const { character, draws } = scene();
    const still = sheet('still', 1);
    await arrive(STILL_KEY, still);
    run(character, 0, 300);
    expect(draws.some((d) => d.image === 'still')).toBe(true);
    await arrive(IDLE_KEY, new Error('refused'));
    const before = draws.length;
    run(character, 316, 1500);
    expect(draws.slice(before).some((d) => d.image === 'still')).toBe(false);
    expect(still.close).toHaveBeenCalled();
    expect(character.idleStill.cache.countedBytes).toBe(0);
    character.dispose();
  });
});

describe('CharacterScene key strikes', () => {
  it('reports on its canvas how each strike was shown: a tap on the rim while peeking, a paw otherwise', () => {
    const { canvas } = recordingCanvas();
    let props: Record<string, unknown> = { motionState: 'idle', interactive: true };
    const character = new CharacterScene(
      {
        canvas, props: () => props as never, customArt: null,
        role: () => ({ id: 'none', accentHex: '#f6c658' }), reducedMotion: () => false, devicePixelRatio: () => 1,
      },
      0,
    );
    expect(canvas.dataset.strike).toBeUndefined();
    props = { ...props, keyStrike: { seq: 1, hand: 'left', state: 'typing' } };
    character.applyProps(10);
    expect(canvas.dataset.strike).toBe('paw 1');
    props = { ...props, keyStrike: { seq: 2, hand: 'right', state: 'peeking' } };
    character.applyProps(20);
    expect(canvas.dataset.strike).toBe('wall 2');
    props = { ...props, magicCasting: true, keyStrike: { seq: 3, hand: 'left', state: 'peeking' } };
    character.applyProps(30);
    expect(canvas.dataset.strike).toBe('wall 2');
    character.dispose();
  });
});

describe('CharacterScene under reduced motion', () => {
  function stillScene() {
    const { canvas, draws } = recordingCanvas();
    const holder: { props: Record<string, unknown> } = { props: { motionState: 'idle', interactive: true } };
    const character = new CharacterScene(
      {
        canvas, props: () => holder.props as never, customArt: null,
        role: () => ({ id: 'none', accentHex: '#f6c658' }), reducedMotion: () => true, devicePixelRatio: () => 1,
      },
      0,
    );
    const change = (props: Record<string, unknown>, now: number) => {
      holder.props = { ...holder.props, ...props };
      character.applyProps(now);
    };
    return { character, draws, change };
  }

  // The first time from `from` on (ticking every 125 ms) at which the scene has settled.
  function settlesAt(character: InstanceType<typeof CharacterScene>, from: number, until: number): number | null {
    for (let t = from; t <= until; t += 125) {
      character.frame(t);
      if (character.settled(t)) return t;
    }
    return null;
  }

  it('settles once the idle strip is drawn, not while the still stands in for it, and then draws nothing more', async () => {
    const { character, draws } = stillScene();
    await arrive(STILL_KEY, sheet('still', 1));
    expect(settlesAt(character, 0, 1000)).toBeNull();
    await arrive(IDLE_KEY, sheet('idle', 24));
    const at = settlesAt(character, 1125, 2000);
    expect(at).not.toBeNull();
    const drawn = draws.length;
    for (let t = at! + 125; t < at! + 5000; t += 125) character.frame(t);
    expect(draws.length).toBe(drawn);
    character.dispose();
  });

  it.each([
    ['a bounce, until it has faded', { impulseSeq: 1, impulseStrength: 0.05 }, 250, 5000],
    ['a reaction cue, for its duration', { reactionCue: { gesture: 'still', serial: 1, durationMs: 1500 } }, 1500, 1800],
  ])('stays awake for %s', async (_name, props, awakeFor, settledBy) => {
    const { character, change } = stillScene();
    await arrive(STILL_KEY, sheet('still', 1));
    await arrive(IDLE_KEY, sheet('idle', 24));
    const first = settlesAt(character, 0, 2000)!;
    const from = first + 125;
    change(props, from);
    const again = settlesAt(character, from, from + 10_000);
    expect(again).not.toBeNull();
    expect(again! - from).toBeGreaterThanOrEqual(awakeFor);
    expect(again! - from).toBeLessThanOrEqual(settledBy);
    character.dispose();
  });

  it('draws a gesture cue once when it starts and once when it ends: its amount is flat meanwhile', async () => {
    const { character, draws, change } = stillScene();
    await arrive(STILL_KEY, sheet('still', 1));
    await arrive(IDLE_KEY, sheet('idle', 24));
    const from = settlesAt(character, 0, 2000)! + 125;
    const before = draws.length;
    change({ reactionCue: { gesture: 'still', serial: 1, durationMs: 1500 } }, from);
    for (let t = from; t <= from + 2500; t += 125) character.frame(t);
    expect(draws.length - before).toBe(2);
    character.dispose();
  });

  it('stays awake through a clip that ends (its sheet still to come), until the idle loop is back', async () => {
    const { character, change } = stillScene();
    await arrive(STILL_KEY, sheet('still', 1));
    await arrive(IDLE_KEY, sheet('idle', 24));
    const from = settlesAt(character, 0, 2000)! + 125;
    change({ motionState: 'pat' }, from);
    expect(character.player.current.clip).toBe('pat_single');
    const again = settlesAt(character, from, from + 5000);
    expect(again).not.toBeNull();
    expect(character.player.current.clip).toBe('idle_loop');
    // The missing sheet holds the clip for 420 ms before it plays (and ends).
    expect(again! - from).toBeGreaterThan(420);
    character.dispose();
  });
});
