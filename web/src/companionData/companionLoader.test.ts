import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, removeWindow, type FakeHost } from '../testing/fakeHost';
import { installMemoryStorage, removeStorage } from '../testing/memoryStorage';
import { getLastCompanionBundle, type CompanionBundle } from './companionAssembly';
import { companionHourKey, loadCompanionConfig } from './companionLoader';
import { COMPANION_OVERLAY_EVENT, COMPANION_STORAGE_KEYS } from './companionStore';

const START = new Date(2026, 11, 15, 9, 0, 0);
const snapshot = (customOverlay: string | null = null) => ({ stamp: 's1', customOverlay, legacyOverride: null, externalPacks: [], configDir: 'd' });

function hostWithEvents(answers: Record<string, unknown>): FakeHost {
  const host = installFakeHost({ answers: Object.fromEntries(Object.entries(answers).map(([k, v]) => [k, { resolve: v }])) });
  const events = new EventTarget();
  Object.assign(window, {
    addEventListener: events.addEventListener.bind(events),
    removeEventListener: events.removeEventListener.bind(events),
    dispatchEvent: events.dispatchEvent.bind(events),
  });
  return host;
}

const reads = (host: FakeHost, command: string) => host.calls.filter((c) => c.command === command).length;

// The framework modules load on first use; load them before the clock is faked.
beforeAll(async () => {
  await import('../host/core');
  await import('../host/event');
});

beforeEach(() => {
  vi.useFakeTimers({ now: START, toFake: ['setInterval', 'clearInterval', 'setTimeout', 'clearTimeout', 'Date'] });
  installMemoryStorage();
});
afterEach(() => {
  vi.useRealTimers();
  removeWindow();
  removeStorage();
});

describe('loadCompanionConfig', () => {
  it('names the hour without leading zeros, months from 0', () => {
    expect(companionHourKey(START)).toBe('2026-11-15-9');
  });

  it('delivers at start, then only when the stamp, skin or hour changes', async () => {
    const host = hostWithEvents({ read_companion_snapshot: snapshot(), companion_config_stamp: 's1' });
    const delivered: CompanionBundle[] = [];
    const stop = loadCompanionConfig((bundle) => delivered.push(bundle));
    await vi.advanceTimersByTimeAsync(0);
    expect(delivered).toHaveLength(1);
    expect(getLastCompanionBundle()).toBe(delivered[0]);
    await vi.advanceTimersByTimeAsync(9000);
    expect([delivered.length, reads(host, 'companion_config_stamp'), reads(host, 'read_companion_snapshot')]).toEqual([1, 3, 1]);
    host.setAnswer('companion_config_stamp', { resolve: 's2' });
    host.setAnswer('read_companion_snapshot', { resolve: { ...snapshot(), stamp: 's2' } });
    await vi.advanceTimersByTimeAsync(3000);
    expect(delivered).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(60 * 60_000);
    expect(delivered).toHaveLength(3); // 10:00: the hour key changed
    stop();
    await vi.advanceTimersByTimeAsync(9000);
    expect(delivered).toHaveLength(3);
  });

  it('collapses any number of triggers during a run into one forced rerun', async () => {
    const host = hostWithEvents({ read_companion_snapshot: snapshot() });
    const delivered = vi.fn();
    const stop = loadCompanionConfig(delivered);
    for (let i = 0; i < 5; i += 1) window.dispatchEvent(new Event(COMPANION_OVERLAY_EVENT));
    await vi.advanceTimersByTimeAsync(0);
    expect(reads(host, 'read_companion_snapshot')).toBe(2);
    expect(delivered).toHaveBeenCalledTimes(2);
    stop();
  });

  it('after a failed read it skips the stamp shortcut and delivers as soon as a read succeeds', async () => {
    const host = hostWithEvents({ companion_config_stamp: 's1' });
    host.setAnswer('read_companion_snapshot', { reject: 'companion file exceeds the size limit' });
    const delivered = vi.fn();
    const failed = vi.fn();
    const stop = loadCompanionConfig(delivered, failed);
    await vi.advanceTimersByTimeAsync(0);
    expect([delivered.mock.calls.length, failed.mock.calls.length]).toEqual([0, 1]);
    host.setAnswer('read_companion_snapshot', { resolve: snapshot() });
    await vi.advanceTimersByTimeAsync(3000);
    expect(delivered).toHaveBeenCalledTimes(1);
    expect(reads(host, 'companion_config_stamp')).toBe(0);
    stop();
  });

  it('keeps the default profile while the back end answers "not available"', async () => {
    const host = hostWithEvents({});
    host.setAnswer('read_companion_snapshot', { reject: 'This feature is not available in this build yet.' });
    const delivered = vi.fn();
    const failed = vi.fn();
    const stop = loadCompanionConfig(delivered, failed);
    await vi.advanceTimersByTimeAsync(0);
    expect([delivered.mock.calls.length, failed.mock.calls.length]).toEqual([0, 1]);
    stop();
  });

  it('ends a one-hour mute at the first poll after it expires', async () => {
    const overlay = JSON.stringify({ muteUntilMs: START.getTime() + 20 * 60_000 });
    hostWithEvents({ read_companion_snapshot: snapshot(overlay), companion_config_stamp: 's1' });
    const limits: number[] = [];
    const stop = loadCompanionConfig((bundle) => limits.push(bundle.config.thresholds.maxSpeechPerMinute));
    await vi.advanceTimersByTimeAsync(0);
    await vi.advanceTimersByTimeAsync(20 * 60_000 + 3000);
    expect(limits).toEqual([0, 2]);
    stop();
  });

  it('reloads in a plain browser on a storage change of its keys', async () => {
    (globalThis as Record<string, unknown>).window = {};
    const events = new EventTarget();
    Object.assign(window, { addEventListener: events.addEventListener.bind(events), removeEventListener: events.removeEventListener.bind(events) });
    const delivered: CompanionBundle[] = [];
    const stop = loadCompanionConfig((bundle) => delivered.push(bundle));
    await vi.advanceTimersByTimeAsync(0);
    localStorage.setItem(COMPANION_STORAGE_KEYS.overlay, JSON.stringify({ activePresetId: 'minimal_hacker' }));
    events.dispatchEvent(Object.assign(new Event('storage'), { key: COMPANION_STORAGE_KEYS.overlay }));
    await vi.advanceTimersByTimeAsync(0);
    expect(delivered.map((b) => b.config.persona.name.en)).toEqual(['Pemo', 'Pemo // OPS']);
    await vi.advanceTimersByTimeAsync(6000);
    expect(delivered).toHaveLength(2);
    stop();
  });
});
