import { describe, expect, it } from 'vitest';
import { KeySampler, type SampledKey } from './KeySampler';

const plain: SampledKey = { repeat: false, isComposing: false, metaKey: false, altKey: false, ctrlKey: false, key: 'a', location: 0 };
const press = (change: Partial<SampledKey> = {}): SampledKey => ({ ...plain, ...change });

type Step = (s: KeySampler) => void;
const keys = (n: number, at = 0, change: Partial<SampledKey> = {}): Step => (s) => {
  for (let i = 0; i < n; i += 1) s.key(press(change), at);
};

describe('KeySampler counts what a person typed in one flush window', () => {
  const cases: Array<{ name: string; steps: Step[]; flushAt?: number; count: number }> = [
    { name: '13 keys count 12', steps: [keys(13, 10)], count: 12 },
    { name: 'a composition 32 ms after a key takes the key back', steps: [keys(2, 10), (s) => s.startComposition(42)], count: 1 },
    { name: 'a composition 33 ms after a key keeps it', steps: [keys(2, 10), (s) => s.startComposition(43)], count: 2 },
    { name: 'a composition with nothing counted takes nothing', steps: [(s) => s.startComposition(5)], count: 0 },
    { name: 'only the last key can be taken back, once', steps: [keys(2, 10), (s) => s.startComposition(20), (s) => s.startComposition(21)], count: 1 },
    { name: 'an uncounted key ends the take-back window', steps: [keys(1, 10), keys(1, 11, { ctrlKey: true }), (s) => s.startComposition(12)], count: 1 },
    { name: 'a committed composition adds one', steps: [keys(3, 10), (s) => s.committedComposition()], count: 4 },
    { name: 'a committed composition stays within 12', steps: [keys(12, 10), (s) => s.committedComposition()], count: 12 },
    { name: 'IME key then commit counts one', steps: [keys(1, 10), (s) => s.startComposition(20), keys(3, 30, { isComposing: true }), (s) => s.committedComposition()], count: 1 },
    { name: 'Shift alone is not a keystroke', steps: [keys(1, 10, { key: 'Shift', location: 1 }), keys(1, 10, { key: 'Shift', location: 2 })], count: 0 },
    { name: 'a shifted letter is', steps: [keys(1, 10, { key: 'A' })], count: 1 },
    { name: 'repeats are not counted', steps: [keys(5, 10, { repeat: true })], count: 0 },
    { name: 'Ctrl, Alt and Meta chords are not counted', steps: [keys(1, 10, { ctrlKey: true }), keys(1, 10, { altKey: true }), keys(1, 10, { metaKey: true })], count: 0 },
  ];
  it.each(cases)('$name', ({ steps, count }) => {
    const sampler = new KeySampler(0);
    steps.forEach((step) => step(sampler));
    expect(sampler.flush(225, false).count).toBe(count);
  });
});

describe('KeySampler flushes', () => {
  it('a flush 2001 ms after the last drops the keys and reports the gap', () => {
    const sampler = new KeySampler(0);
    sampler.key(plain, 100);
    const sample = sampler.flush(2001, false);
    expect(sample).toMatchObject({ count: 0, elapsedMs: 2001, idleMs: 0, seq: 1 });
  });

  it('a flush 2000 ms after the last keeps them', () => {
    const sampler = new KeySampler(0);
    sampler.key(plain, 100);
    expect(sampler.flush(2000, false)).toMatchObject({ count: 1, elapsedMs: 2000, idleMs: 0 });
  });

  it('idleMs runs from the last activity, pointer included', () => {
    const sampler = new KeySampler(0);
    expect(sampler.flush(225, false).idleMs).toBe(225);
    sampler.pointer();
    expect(sampler.flush(450, false)).toMatchObject({ count: 0, idleMs: 0 });
    expect(sampler.flush(675, false).idleMs).toBe(225);
    sampler.key(plain, 700);
    expect(sampler.flush(900, true)).toMatchObject({ count: 1, idleMs: 0, perched: true });
    expect(sampler.flush(1800.4, false).idleMs).toBe(900);
  });

  it('numbers the samples, starts a fresh window and never reports a zero gap', () => {
    const sampler = new KeySampler(50);
    sampler.key(plain, 60);
    const first = sampler.flush(50.2, false);
    const second = sampler.flush(50.3, false);
    expect([first.seq, second.seq]).toEqual([1, 2]);
    expect([first.elapsedMs, second.elapsedMs]).toEqual([1, 1]);
    expect(second.count).toBe(0);
    expect(first).toMatchObject({ targetChanged: false, enabled: true });
  });

  it('reset drops pending keys and restarts the idle clock', () => {
    const sampler = new KeySampler(0);
    sampler.key(plain, 10);
    sampler.pointer();
    sampler.reset(5000);
    expect(sampler.flush(5225, false)).toMatchObject({ count: 0, elapsedMs: 225, idleMs: 225 });
  });
});
