import { describe, expect, it, vi } from 'vitest';
import { IdleStill } from './idleStill';
import { SpriteMemoryBudget } from './spriteMemory';

interface Picture {
  bytes: number;
}

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

async function settle(): Promise<void> {
  for (let i = 0; i < 10; i++) await Promise.resolve();
}

function stillWithLoader() {
  const budget = new SpriteMemoryBudget();
  const arrival = deferred<Picture>();
  const dispose = vi.fn();
  const loader = vi.fn(() => arrival.promise);
  const still = new IdleStill<Picture>({ budget, loader, dispose, sizeOf: (p) => p.bytes, expectedBytes: () => 1000 });
  return { budget, arrival, dispose, loader, still };
}

describe('IdleStill', () => {
  it('counts its pixels against the budget while it loads and while it is kept, and none once let go', async () => {
    const { budget, arrival, dispose, still } = stillWithLoader();
    still.show('/first-frames/classic.webp');
    expect(budget.usedBytes()).toBe(1000);
    expect(still.sheet()).toBeUndefined();
    const picture = { bytes: 700 };
    arrival.resolve(picture);
    await settle();
    expect(still.sheet()).toBe(picture);
    expect(budget.usedBytes()).toBe(700);
    still.release();
    expect(dispose).toHaveBeenCalledWith(picture);
    expect(budget.usedBytes()).toBe(0);
    expect(still.sheet()).toBeUndefined();
    expect(still.pending).toBe(false);
  });

  it('closes a still that arrives after the strip and neither keeps nor counts it', async () => {
    const { budget, arrival, dispose, still } = stillWithLoader();
    still.show('/first-frames/jinli.webp');
    still.release();
    const late = { bytes: 700 };
    arrival.resolve(late);
    await settle();
    expect(dispose).toHaveBeenCalledWith(late);
    expect(still.sheet()).toBeUndefined();
    expect(still.cache.totalResidentSize).toBe(0);
    expect(budget.usedBytes()).toBe(0);
  });

  it('loads nothing when asked again after it was let go', () => {
    const { loader, still } = stillWithLoader();
    still.release();
    still.show('/first-frames/classic.webp');
    expect(loader).not.toHaveBeenCalled();
    expect(still.pending).toBe(false);
  });
});
