// @vitest-environment jsdom
// The hook in a page: the fake IPC stands in for the desktop host, fake timers step both the wall
// clock and the page clock, and the profile loader is replaced by one the test feeds.
import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeIpc, type FakeIpcControl } from '../testing/fakeIpc';
import { line, rule, script } from '../testing/companionScript';
import type { CompanionProfile } from '../companionData';
import type { CompanionSample, Locale } from '../host';
import { useCompanion } from './useCompanion';

const loader = vi.hoisted(() => ({ deliver: null as ((config: CompanionProfile) => void) | null, stops: 0 }));
vi.mock('../companionData', async (original) => ({
  ...(await original<typeof import('../companionData')>()),
  watchCompanionProfile: (onConfig: (config: CompanionProfile) => void) => {
    loader.deliver = onConfig;
    return () => {
      loader.stops += 1;
    };
  },
}));

const talkative = script({
  rules: [rule('tap.r', 'tap', { to: 'ack', speakChance: 1, durationMs: 600, emotion: 'curious' })],
  dialogue: [line('hi', ['tap'], { 'zh-CN': '你好呀', en: 'hello there' })],
  thresholds: { gestureGapMs: 0, speechGapMs: 0 },
});

let host: FakeIpcControl | null = null;
let seq = 0;

function sampleEvent(fields: Partial<CompanionSample> = {}, ageMs = 0) {
  seq += 1;
  const sample = { seq, count: 0, elapsedMs: 250, idleMs: 0, perched: true, targetChanged: false, enabled: true, ...fields };
  return { sample, observedAtMs: Date.now() - ageMs };
}

interface Props {
  locale: Locale;
  blocked: boolean;
}

function mount(initial: Partial<Props> = {}) {
  const interrupts: string[] = [];
  const rendered = renderHook(
    ({ locale, blocked }: Props) => useCompanion(locale, () => blocked, (reason) => interrupts.push(reason), () => 0),
    { initialProps: { locale: 'en', blocked: false, ...initial } as Props },
  );
  return { ...rendered, interrupts };
}

async function settle() {
  await act(async () => {
    for (let i = 0; i < 5; i += 1) await Promise.resolve();
  });
}

function deliver(event: string, payload: unknown) {
  act(() => host!.deliver(event, payload));
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date', 'performance'] });
  vi.setSystemTime(new Date(2026, 11, 17, 14, 0, 0));
  // The page has been open a while: its clock is well past 0.
  vi.advanceTimersByTime(10_000);
  seq = 0;
  loader.deliver = null;
  loader.stops = 0;
});

afterEach(() => {
  vi.useRealTimers();
  delete (window as unknown as Record<string, unknown>).__PEMO_IPC__;
  host = null;
});

describe('useCompanion in the desktop program', () => {
  beforeEach(() => {
    host = installFakeIpc(window as unknown as Record<string, unknown>, { label: 'pet' });
  });

  it('listens to samples and interrupts, speaks, and clears the bubble when the line ends', async () => {
    const { result } = mount();
    await act(() => result.current.subscribed);
    expect(host!.listenerCount()).toBe(2);
    expect(result.current).toMatchObject({ state: 'offWall', emotion: 'calm', bubble: null, cancelSerial: 0, pose: null });
    act(() => loader.deliver!(talkative));

    deliver('pemo://companion-sample', sampleEvent({ count: 1 }, 100));
    expect(result.current).toMatchObject({ state: 'ack', expression: 'curious', bubble: 'hello there' });
    expect(result.current.pose).toMatchObject({ gesture: 'nod', serial: 1 });

    // The gesture ends 600 ms after the key (observed 100 ms ago), the line 2000 ms after.
    act(() => vi.advanceTimersByTime(499));
    expect(result.current.pose!.gesture).toBe('nod');
    act(() => vi.advanceTimersByTime(1));
    expect(result.current.pose!.gesture).toBe('still');
    expect(result.current.bubble).toBe('hello there');
    act(() => vi.advanceTimersByTime(1399));
    expect(result.current.bubble).toBe('hello there');
    act(() => vi.advanceTimersByTime(1));
    expect(result.current).toMatchObject({ bubble: null, expression: null, emotion: 'calm' });
  });

  it.each([
    { blocked: false, cancelSerial: 1 },
    { blocked: true, cancelSerial: 0 },
  ])('an interrupt while blocked is $blocked raises the cancel serial to $cancelSerial', async ({ blocked, cancelSerial }) => {
    const { result, rerender, interrupts } = mount();
    await act(() => result.current.subscribed);
    act(() => loader.deliver!(talkative));
    deliver('pemo://companion-sample', sampleEvent({ count: 1 }));
    rerender({ locale: 'en', blocked });
    deliver('pemo://companion-interrupt', 'drag');
    expect(result.current).toMatchObject({ state: 'offWall', pose: null, bubble: null, cancelSerial });
    expect(interrupts).toEqual(['drag']);
  });

  it('ignores samples observed before an interrupt, and resets once for a stale first sample', async () => {
    const { result, interrupts } = mount();
    await act(() => result.current.subscribed);
    deliver('pemo://companion-sample', sampleEvent({ count: 1 }, 501));
    expect(interrupts).toEqual(['focus']);
    deliver('pemo://companion-sample', sampleEvent({ count: 1 }, 600));
    expect(interrupts).toEqual(['focus']);
    expect(result.current.state).toBe('offWall');

    deliver('pemo://companion-sample', sampleEvent({ count: 1 }));
    expect(result.current.state).not.toBe('offWall');
    deliver('pemo://companion-interrupt', 'focus');
    act(() => vi.advanceTimersByTime(100));
    deliver('pemo://companion-sample', sampleEvent({ count: 1 }, 150));
    expect(result.current.state).toBe('offWall');
    expect(interrupts).toEqual(['focus', 'focus']);
  });

  it('drops samples unseen while blocked, and tells nobody of a stale one', async () => {
    const { result, interrupts } = mount({ blocked: true });
    await act(() => result.current.subscribed);
    deliver('pemo://companion-sample', sampleEvent({ count: 1 }));
    expect(result.current.state).toBe('offWall');
    deliver('pemo://companion-sample', sampleEvent({ count: 1 }, 900));
    expect(interrupts).toEqual([]);
  });

  it('ignores malformed payloads', async () => {
    const { result, interrupts } = mount();
    await act(() => result.current.subscribed);
    for (const payload of [null, 'x', { sample: null }, { sample: { seq: 'a' }, observedAtMs: Date.now() }]) {
      deliver('pemo://companion-sample', payload);
    }
    deliver('pemo://companion-interrupt', { reason: 'drag' });
    expect(result.current).toMatchObject({ state: 'offWall', cancelSerial: 1 });
    expect(interrupts).toEqual([]);
  });

  it('releases its listeners, the loader and the view timer on unmount, even before they registered', async () => {
    const { result, unmount } = mount();
    await act(() => result.current.subscribed);
    act(() => loader.deliver!(talkative));
    deliver('pemo://companion-sample', sampleEvent({ count: 1 }));
    unmount();
    expect(host!.listenerCount()).toBe(0);
    expect(loader.stops).toBeGreaterThanOrEqual(1);
    expect(vi.getTimerCount()).toBe(0);

    const early = mount();
    early.unmount();
    await settle();
    expect(host!.listenerCount()).toBe(0);
  });
});

describe('useCompanion in a plain browser', () => {
  it('is fed through sample(), and a change of language clears the bubble and the performance', async () => {
    const { result, rerender } = mount({ locale: 'zh-CN' });
    await act(() => result.current.subscribed);
    act(() => loader.deliver!(talkative));
    act(() => result.current.sample(sampleEvent({ count: 1 }).sample));
    expect(result.current).toMatchObject({ bubble: '你好呀', expression: 'curious' });
    rerender({ locale: 'en', blocked: false });
    expect(result.current).toMatchObject({ bubble: null, expression: null, state: 'ack' });
  });

  it('drops a sample fed while blocked, and interrupt() raises the cancel serial', () => {
    const { result, rerender } = mount({ blocked: true });
    const { sample, interrupt } = result.current;
    act(() => result.current.sample(sampleEvent({ count: 1 }).sample));
    expect(result.current.state).toBe('offWall');
    rerender({ locale: 'en', blocked: false });
    act(() => result.current.sample(sampleEvent({ count: 1 }).sample));
    expect(result.current.state).toBe('ack');
    act(() => result.current.interrupt());
    expect(result.current).toMatchObject({ state: 'offWall', cancelSerial: 1 });
    // The feeding functions stay the same across renders.
    expect(result.current.sample).toBe(sample);
    expect(result.current.interrupt).toBe(interrupt);
  });
});
