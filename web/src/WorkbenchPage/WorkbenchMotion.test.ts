import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CompanionSample } from '../host';
import { WorkbenchMotion, type WorkbenchView } from './WorkbenchMotion';

const FLUSH_MS = 225;

function rig() {
  const fed: CompanionSample[] = [];
  const interrupts: number[] = [];
  const views: WorkbenchView[] = [];
  const changes: Array<{ motion: string; at: number }> = [];
  const machine = new WorkbenchMotion({ sample: (s) => fed.push(s), interrupt: () => interrupts.push(Date.now()) }, (v) => {
    if (v.motion !== (views.at(-1)?.motion ?? 'idle')) changes.push({ motion: v.motion, at: Date.now() });
    views.push(v);
  });
  // When the motion first turned into `state` after `since`.
  const entered = (state: string, since = 0) => {
    const change = changes.find((c) => c.motion === state && c.at > since);
    if (!change) throw new Error(`never entered ${state}: ${changes.map((c) => c.motion).join(' > ')}`);
    return change.at;
  };
  let seq = 0;
  let idleMs = 0;
  // One flush window of `count` keys after `FLUSH_MS` of page time.
  const flush = (count: number, wheel = false, idle?: number) => {
    vi.advanceTimersByTime(FLUSH_MS);
    idleMs = idle ?? (count > 0 || wheel ? 0 : idleMs + FLUSH_MS);
    seq += 1;
    machine.sample({ seq, count, elapsedMs: FLUSH_MS, idleMs, perched: false, targetChanged: false, enabled: true }, wheel);
  };
  const run = (ms: number, count: number) => {
    for (let t = 0; t < ms; t += FLUSH_MS) flush(count);
  };
  const motion = () => machine.current.motion;
  return { machine, fed, interrupts, views, flush, run, motion, entered };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(1_000_000);
});
afterEach(() => vi.useRealTimers());

describe('workbench motion machine on a manual clock', () => {
  it('types, dances after a 12 s run, cools down and will not dance again for 25 s', () => {
    const r = rig();
    r.flush(3);
    const runStart = Date.now();
    expect(r.motion()).toBe('typing');
    r.run(12_300, 3);
    const dance = r.entered('dancing');
    expect(dance - runStart).toBeGreaterThanOrEqual(12_000);
    expect(dance - runStart).toBeLessThan(12_000 + FLUSH_MS);
    // Keys keep the dance going; it settles once both 1 s without keys and 5 s of dance have passed.
    while (Date.now() - dance < 3_000) r.flush(2);
    const lastKey = Date.now();
    r.run(4_000, 0);
    const cool = r.entered('cooldown');
    expect(cool - lastKey).toBeGreaterThanOrEqual(1_000);
    expect(cool - dance).toBeGreaterThanOrEqual(5_000);
    expect(cool - FLUSH_MS - lastKey < 1_000 || cool - FLUSH_MS - dance < 5_000).toBe(true);
    const idle = r.entered('idle', cool);
    expect(idle - cool).toBeGreaterThanOrEqual(1_450);
    expect(idle - cool).toBeLessThan(1_450 + FLUSH_MS);
    // Typing without a break: no dance inside the 25 s cool-down, then one at once.
    r.run(26_000, 3);
    const again = r.entered('dancing', cool);
    expect(again - cool).toBeGreaterThanOrEqual(25_000);
    expect(again - cool).toBeLessThan(25_000 + FLUSH_MS);
  });

  it('typing settles into cooldown 750 ms after the last key and 800 ms into typing', () => {
    const r = rig();
    r.flush(1);
    const typing = Date.now();
    r.flush(1);
    const lastKey = Date.now();
    r.run(1_000, 0);
    const cool = r.entered('cooldown');
    expect(cool - lastKey).toBeGreaterThanOrEqual(750);
    expect(cool - typing).toBeGreaterThanOrEqual(800);
    expect(cool - lastKey).toBeLessThan(750 + FLUSH_MS);
  });

  it.each([
    { name: 'the 2.2 s since the key decides', holdMs: 300, browseAfterKey: 2_250 },
    { name: 'the 1.5 s in idle decides', holdMs: 3_000, browseAfterKey: 4_500 },
  ])('a wheel turn browses: $name; browsing ends after 5 s', ({ holdMs, browseAfterKey }) => {
    const r = rig();
    r.flush(2);
    const key = Date.now();
    r.machine.hold('happy', holdMs, null);
    while (Date.now() - key < browseAfterKey + 2 * FLUSH_MS) r.flush(0, true);
    const browse = r.entered('browsing');
    expect(browse - key).toBe(browseAfterKey);
    r.run(5_500, 0);
    const idle = r.entered('idle', browse);
    expect(idle - browse).toBeGreaterThanOrEqual(5_000);
    expect(idle - browse).toBeLessThan(5_000 + FLUSH_MS);
  });

  it('a wheel turn right after entering idle does not browse', () => {
    const r = rig();
    r.run(3_000, 0);
    expect(r.motion()).toBe('idle');
    r.machine.pressButton('wave_hello');
    vi.advanceTimersByTime(1_850);
    expect(r.motion()).toBe('idle');
    r.flush(0, true);
    expect(r.motion()).toBe('idle');
  });

  it('a key while browsing types', () => {
    const r = rig();
    r.run(2_500, 0);
    r.flush(0, true);
    expect(r.motion()).toBe('browsing');
    r.flush(1);
    expect(r.motion()).toBe('typing');
  });

  it.each([
    { idle: 89_999, motion: 'idle' },
    { idle: 90_000, motion: 'sleepy' },
  ])('idleMs $idle gives $motion', ({ idle, motion }) => {
    const r = rig();
    r.run(2_000, 0);
    r.flush(0, false, idle);
    expect(r.motion()).toBe(motion);
  });

  it.each([
    { idle: 1_500, motion: 'sleepy' },
    { idle: 1_499, motion: 'idle' },
  ])('asleep, idleMs $idle gives $motion', ({ idle, motion }) => {
    const r = rig();
    r.run(2_000, 0);
    r.flush(0, false, 90_000);
    r.flush(0, false, idle);
    expect(r.motion()).toBe(motion);
  });

  it('peeking holds until 12 s without keys, each key a peeking strike, and the engine sees it perched', () => {
    const r = rig();
    r.machine.pressButton('peeking');
    const pressed = Date.now();
    r.run(5_000, 0);
    r.flush(2);
    const lastKey = Date.now();
    expect(r.machine.current.keyStrike).toMatchObject({ state: 'peeking', hand: 'left', kpm: 533 });
    r.flush(1);
    expect(r.machine.current.keyStrike).toMatchObject({ state: 'peeking', hand: 'right', seq: 2, kpm: 267 });
    expect(r.fed.at(-1)?.perched).toBe(true);
    expect(Date.now() - pressed).toBeGreaterThan(5_000);
    while (Date.now() - lastKey < 12_225 - FLUSH_MS) r.flush(0);
    expect(r.motion()).toBe('peeking');
    r.flush(0);
    expect(r.motion()).toBe('idle');
    expect(r.fed.at(-1)?.perched).toBe(false);
    // Nothing the 5 s hold timer of other states could do: still idle much later.
    vi.advanceTimersByTime(60_000);
    expect(r.motion()).toBe('idle');
  });

  it('a manual hold blocks the engine and the machine until it ends; peeking never blocks', () => {
    const r = rig();
    r.machine.pressButton('sip_cocoa');
    expect(r.interrupts).toHaveLength(1);
    expect(r.machine.blocked()).toBe(true);
    r.flush(4);
    expect(r.motion()).toBe('sip_cocoa');
    vi.advanceTimersByTime(2_350 - FLUSH_MS - 1);
    expect(r.machine.blocked()).toBe(true);
    vi.advanceTimersByTime(1);
    expect(r.machine.blocked()).toBe(false);
    expect(r.motion()).toBe('idle');
    r.machine.pressButton('peeking');
    expect(r.machine.blocked()).toBe(false);
    r.machine.hold('thinking', 25_000, 'busy');
    expect(r.machine.blocked()).toBe(true);
    expect(r.machine.current.bubble).toBe('busy');
    vi.advanceTimersByTime(25_000);
    expect(r.machine.current).toMatchObject({ motion: 'idle', bubble: null });
  });

  it.each([
    { state: 'pat', kind: 'heart', pulse: 0 },
    { state: 'poke_cheek', kind: 'blush', pulse: 0 },
    { state: 'tail_flick', kind: 'tail_star', pulse: 0 },
    { state: 'dizzy', kind: 'dizzy_star', pulse: 0 },
    { state: 'combo_cheer', kind: 'confetti', pulse: 1 },
    { state: 'happy', kind: 'confetti', pulse: 1 },
    { state: 'wake_blink', kind: 'sleep_pop', pulse: 0 },
    { state: 'fidget', kind: null, pulse: 0 },
  ] as const)('holding $state bursts $kind', ({ state, kind, pulse }) => {
    const r = rig();
    r.machine.pressButton(state);
    expect(r.machine.current.particleBurst?.kind ?? null).toBe(kind);
    expect(r.machine.current.copiedPulseSeq).toBe(pulse);
  });

  it('a new hold replaces the running one and its timer', () => {
    const r = rig();
    r.machine.pressButton('magic_cast');
    vi.advanceTimersByTime(1_000);
    r.machine.pressButton('pat');
    vi.advanceTimersByTime(950);
    expect(r.motion()).toBe('idle');
    vi.advanceTimersByTime(5_000);
    expect(r.views.filter((v) => v.motion === 'idle')).toHaveLength(1);
  });

  it('the sampler stopping interrupts the engine, forgets the run and drops to idle unless a hold runs', () => {
    const r = rig();
    r.run(2_000, 3);
    expect(r.motion()).toBe('typing');
    r.machine.cancel();
    expect(r.motion()).toBe('idle');
    expect(r.interrupts).toHaveLength(1);
    r.machine.pressButton('lifted');
    r.machine.cancel();
    expect(r.motion()).toBe('lifted');
    r.machine.pressButton('peeking');
    r.machine.cancel();
    expect(r.motion()).toBe('idle');
  });

  it('a copy pulses unless peeking', () => {
    const r = rig();
    r.machine.copied();
    expect(r.machine.current.copiedPulseSeq).toBe(1);
    r.machine.pressButton('peeking');
    r.machine.copied();
    expect(r.machine.current.copiedPulseSeq).toBe(1);
  });
});
