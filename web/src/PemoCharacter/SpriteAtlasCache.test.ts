import { describe, expect, it } from 'vitest';
import { clipsOfGroup, FACE_SHEET_KEY, sheetKeyOf } from './motionCatalogue';
import { SpriteAtlasCache } from './SpriteAtlasCache';
import { decodeScaleFor, expectedSheetBytes, SPRITE_MEMORY_LIMIT_BYTES, SpriteMemoryBudget } from './spriteMemory';

interface Sheet {
  key: string;
  bytes: number;
}

// A loader whose loads the test settles by hand, so every in-between state can be looked at.
function manualLoader(bytesOf: (key: string) => number = () => 100) {
  const pending = new Map<string, { resolve: (s: Sheet) => void; reject: (e: Error) => void }>();
  const started: string[] = [];
  const loader = (key: string) =>
    new Promise<Sheet>((resolve, reject) => {
      started.push(key);
      pending.set(key, { resolve, reject });
    });
  const settle = async (key: string, ok = true) => {
    const entry = pending.get(key)!;
    pending.delete(key);
    if (ok) entry.resolve({ key, bytes: bytesOf(key) });
    else entry.reject(new Error('not an image'));
    await new Promise((r) => setTimeout(r, 0));
  };
  return { loader, started, settle, pending };
}

function cacheWith(limit = 3, maxConcurrent = 4) {
  const loads = manualLoader();
  const disposed: string[] = [];
  const cache = new SpriteAtlasCache<Sheet>({ limit, maxConcurrent, loader: loads.loader, dispose: (s) => disposed.push(s.key) });
  return { cache, disposed, ...loads };
}

describe('SpriteAtlasCache', () => {
  it('raises a limit of 0 to 1 and maxConcurrent 1 to 2', () => {
    const { cache } = cacheWith(0, 1);
    expect([cache.limit, cache.maxConcurrent]).toEqual([1, 2]);
  });

  it('loads on a get miss and returns the sheet once ready; empty keys are never stored', async () => {
    const { cache, settle, started } = cacheWith();
    expect(cache.get('a')).toBeUndefined();
    expect(cache.get('a')).toBeUndefined();
    expect(started).toEqual(['a']);
    await settle('a');
    expect(cache.get('a')?.key).toBe('a');
    expect(cache.get('')).toBeUndefined();
    cache.pin(['']);
    cache.prewarm(['']);
    expect(started).toEqual(['a']);
  });

  it('pinning a ready key moves it without reloading', async () => {
    const { cache, settle, started } = cacheWith();
    cache.get('a');
    await settle('a');
    expect([cache.size, cache.totalResidentSize]).toEqual([1, 1]);
    cache.pin(['a']);
    expect([cache.size, cache.totalResidentSize]).toEqual([0, 1]);
    expect(started).toEqual(['a']);
  });

  it('queues a fifth get at the front and starts it on the next get once a slot frees', async () => {
    const { cache, settle, started } = cacheWith(8, 4);
    for (const key of ['a', 'b', 'c', 'd']) cache.get(key);
    cache.prewarm(['p1', 'p2']);
    expect(cache.get('e')).toBeUndefined();
    expect(cache.prewarmQueue).toEqual(['e', 'p1', 'p2']);
    await settle('a');
    // The pump keeps a slot free for frames: three in flight, so nothing new starts.
    expect(cache.loading.size).toBe(3);
    cache.get('e');
    expect(started.at(-1)).toBe('e');
    expect(cache.prewarmQueue).toEqual(['p1', 'p2']);
  });

  it('prewarms at most maxConcurrent - 1 at a time and keeps queued keys in place', () => {
    const { cache, started } = cacheWith(8, 4);
    cache.prewarm(['a', 'b', 'c', 'd', 'e']);
    cache.prewarm(['e', 'f']);
    expect(started).toEqual(['a', 'b', 'c']);
    expect(cache.prewarmQueue).toEqual(['d', 'e', 'f']);
    cache.enqueuePrewarm('f', true);
    cache.enqueuePrewarm('d', false);
    expect(cache.prewarmQueue).toEqual(['f', 'd', 'e']);
  });

  it('evicts the least recently used ready sheet, not one just read, and disposes it', async () => {
    const { cache, settle, disposed } = cacheWith(2);
    for (const key of ['a', 'b']) {
      cache.get(key);
      await settle(key);
    }
    cache.get('a');
    cache.get('c');
    await settle('c');
    expect(disposed).toEqual(['b']);
    expect([cache.has('a'), cache.has('b'), cache.has('c')]).toEqual([true, false, true]);
  });

  it('remembers a failed key until clear, then loads it again', async () => {
    const { cache, settle, started } = cacheWith();
    cache.get('x');
    await settle('x', false);
    expect(cache.get('x')).toBeUndefined();
    expect(started).toEqual(['x']);
    cache.clear();
    cache.get('x');
    expect(started).toEqual(['x', 'x']);
  });

  it('stores a load that arrives after clear, pinned if pinned again meanwhile', async () => {
    const { cache, settle, disposed } = cacheWith();
    cache.get('a');
    cache.pin(['b']);
    cache.get('r');
    await settle('r');
    cache.clear();
    expect(disposed).toEqual(['r']);
    expect(cache.loading.has('a')).toBe(true);
    cache.pin(['b']);
    await settle('a');
    await settle('b');
    expect([cache.ready.has('a'), cache.pinned.has('b')]).toEqual([true, true]);
  });
});

describe('sprite memory rule', () => {
  const MiB = 1024 * 1024;

  it.each([
    [1, 0.5, 24 * 180 * 220 * 4],
    [0.5, 0.5, 24 * 180 * 220 * 4],
    [2, 1, 24 * 360 * 440 * 4],
    [3, 1, 24 * 360 * 440 * 4],
  ])('decodes at ratio %s at scale %s (idle_loop %s bytes)', (ratio, scale, bytes) => {
    expect(decodeScaleFor(ratio)).toBe(scale);
    expect(expectedSheetBytes('/sprites/idle_loop.webp', scale)).toBe(bytes);
  });

  // The core strips of our art keep 67 % of their decoded pixels as visible rows (the perched ones
  // half); loads are reckoned at their whole size until they settle.
  it.each([
    [1, true],
    [2, false],
  ])('at ratio %d, pinned with the face sheet and kept to their visible rows, all core sheets are resident: %s', async (ratio, all) => {
    const scale = decodeScaleFor(ratio);
    const budget = new SpriteMemoryBudget();
    const keys = clipsOfGroup('core').map((clip) => sheetKeyOf('qingci', clip));
    const loads = manualLoader((key) => Math.round(expectedSheetBytes(key, scale) * 0.67));
    const atlas = new SpriteAtlasCache<Sheet>({
      limit: 48, maxConcurrent: 4, budget, loader: loads.loader, sizeOf: (s) => s.bytes, expectedBytesOf: (key) => expectedSheetBytes(key, scale),
    });
    const face = expectedSheetBytes(FACE_SHEET_KEY, 1);
    expect(face).toBe(624 * 966 * 4);
    new SpriteAtlasCache<Sheet>({ limit: 2, budget, loader: async (key) => ({ key, bytes: face }), sizeOf: (s) => s.bytes }).pin([FACE_SHEET_KEY]);
    await new Promise((r) => setTimeout(r, 0));
    atlas.pin(keys);
    while (loads.pending.size > 0) await loads.settle([...loads.pending.keys()][0]);
    expect(keys.every((key) => atlas.pinned.has(key))).toBe(all);
    expect(budget.usedBytes()).toBeLessThanOrEqual(SPRITE_MEMORY_LIMIT_BYTES);
  });

  // Sheets of a fixed size: the budget is reckoned in units of 10 MiB for easy reading.
  function budgetedCache(limitMiB: number, settledMiB = 10) {
    const budget = new SpriteMemoryBudget(limitMiB * MiB);
    const loads = manualLoader(() => settledMiB * MiB);
    const disposed: string[] = [];
    const cache = new SpriteAtlasCache<Sheet>({
      limit: 48, loader: loads.loader, dispose: (s) => disposed.push(s.key), budget,
      sizeOf: (s) => s.bytes, expectedBytesOf: () => 10 * MiB,
    });
    return { budget, cache, disposed, ...loads };
  }

  it('counts loading sheets by their expected size and resident ones by their decoded size', async () => {
    const { budget, cache, settle } = budgetedCache(48);
    cache.get('a');
    expect(budget.usedBytes()).toBe(10 * MiB);
    await settle('a');
    expect(budget.usedBytes()).toBe(10 * MiB);
  });

  it('prewarm and pin skip what does not fit once nothing loads, and leave it unpinned for a frame to ask for', async () => {
    const { cache, settle, started } = budgetedCache(25);
    cache.pin(['a', 'b', 'c', 'e']);
    expect(started).toEqual(['a', 'b']);
    // Waits, in its place, for the loads in flight: they may settle smaller than reckoned.
    expect(cache.prewarmQueue).toEqual(['c', 'e']);
    await settle('a');
    expect(cache.prewarmQueue).toEqual(['c', 'e']);
    await settle('b');
    expect(cache.pinnedKeys.has('c') || cache.pinnedKeys.has('e')).toBe(false);
    expect(cache.prewarmQueue).toEqual([]);
    cache.prewarm(['d']);
    expect(started).toEqual(['a', 'b']);
  });

  it('a pin that did not fit while loads were reckoned at their expected size loads once they settle smaller', async () => {
    const { budget, cache, settle, started } = budgetedCache(25, 5);
    cache.pin(['a', 'b', 'c']);
    expect(started).toEqual(['a', 'b']);
    await settle('a');
    expect(started).toEqual(['a', 'b', 'c']);
    expect(budget.usedBytes()).toBe(25 * MiB);
    await settle('b');
    await settle('c');
    expect([...cache.pinned.keys()].sort()).toEqual(['a', 'b', 'c']);
    expect(budget.usedBytes()).toBe(15 * MiB);
  });

  it('a load past the limit evicts the least recently used ready sheet, not the one just read', async () => {
    const { cache, settle, disposed } = budgetedCache(30);
    for (const key of ['a', 'b', 'c']) {
      cache.get(key);
      await settle(key);
    }
    cache.get('a');
    cache.get('d');
    expect(disposed).toEqual(['b']);
    await settle('d');
    expect([...cache.ready.keys()]).toEqual(['c', 'a', 'd']);
  });

  it('with only pinned sheets resident a get loads anyway, and the next load evicts it', async () => {
    const { budget, cache, settle, disposed } = budgetedCache(20);
    cache.pin(['p1', 'p2']);
    await settle('p1');
    await settle('p2');
    cache.get('x');
    await settle('x');
    expect(budget.usedBytes()).toBe(30 * MiB);
    cache.get('y');
    expect(disposed).toEqual(['x']);
    await settle('y');
    expect(budget.usedBytes()).toBe(30 * MiB);
    expect(cache.has('p1') && cache.has('p2') && cache.has('y')).toBe(true);
  });

  it('one budget spans the atlas and the faces cache', async () => {
    const budget = new SpriteMemoryBudget(25 * MiB);
    const faces = manualLoader(() => 10 * MiB);
    const atlasLoads = manualLoader(() => 10 * MiB);
    const options = { limit: 48, budget, sizeOf: (s: Sheet) => s.bytes, expectedBytesOf: () => 10 * MiB };
    const faceCache = new SpriteAtlasCache<Sheet>({ ...options, limit: 2, maxConcurrent: 2, loader: faces.loader });
    const atlas = new SpriteAtlasCache<Sheet>({ ...options, loader: atlasLoads.loader });
    faceCache.pin([FACE_SHEET_KEY]);
    await faces.settle(FACE_SHEET_KEY);
    atlas.pin(['a', 'b']);
    expect(atlasLoads.started).toEqual(['a']);
  });
});
