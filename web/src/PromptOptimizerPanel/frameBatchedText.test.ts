import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FrameBatchedText } from './frameBatchedText';

describe('FrameBatchedText', () => {
  let frames: Map<number, FrameRequestCallback>;
  const runFrame = () => {
    const waiting = [...frames.values()];
    frames.clear();
    waiting.forEach((callback) => callback(0));
  };
  beforeEach(() => {
    frames = new Map();
    let next = 1;
    vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => {
      frames.set(next, callback);
      return next++;
    });
    vi.stubGlobal('cancelAnimationFrame', (id: number) => frames.delete(id));
  });
  afterEach(() => vi.unstubAllGlobals());

  it('shows only the latest text of a frame, once per frame', () => {
    const shown: string[] = [];
    const batch = new FrameBatchedText((t) => shown.push(t));
    for (const text of ['a', 'ab', 'abc']) batch.push(text);
    expect(frames.size).toBe(1);
    runFrame();
    batch.push('abcd');
    runFrame();
    runFrame();
    expect(shown).toEqual(['abc', 'abcd']);
  });

  it('flush shows the waiting text at once and leaves no frame behind', () => {
    const shown: string[] = [];
    const batch = new FrameBatchedText((t) => shown.push(t));
    batch.push('partial');
    batch.flush();
    batch.flush();
    expect(shown).toEqual(['partial']);
    expect(frames.size).toBe(0);
  });

  it('cancel drops the waiting text, so a stale frame never overwrites the finished one', () => {
    const shown: string[] = [];
    const batch = new FrameBatchedText((t) => shown.push(t));
    batch.push('stale');
    batch.cancel();
    runFrame();
    expect(shown).toEqual([]);
  });
});
