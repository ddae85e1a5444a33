import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { installFakeHost, removeWindow } from '../testing/fakeHost';
import { isDesktopHost, subscribeHostEvents } from './hostBridge';

// The framework modules load on first use; loading them once up front keeps that first load's
// time out of the delivery waits below.
beforeAll(async () => {
  await import('./core');
  await import('./event');
  await import('./window');
});

const flush = () => new Promise((resolve) => setTimeout(resolve, 60));

afterEach(removeWindow);

describe('isDesktopHost', () => {
  it('is false without a window, without the IPC object, and true with it', () => {
    removeWindow();
    expect(isDesktopHost()).toBe(false);
    (globalThis as Record<string, unknown>).window = {};
    expect(isDesktopHost()).toBe(false);
    installFakeHost();
    expect(isDesktopHost()).toBe(true);
  });
});

describe('subscribeHostEvents', () => {
  it('delivers payloads while alive and releases every listener', async () => {
    const host = installFakeHost();
    const seen: unknown[] = [];
    const sub = subscribeHostEvents({ 'pemo://pet-gaze': (p) => seen.push(p) });
    await sub.settled;
    host.deliver('pemo://pet-gaze', { gx: 1 });
    sub.release();
    host.deliver('pemo://pet-gaze', { gx: 2 });
    expect(seen).toEqual([{ gx: 1 }]);
    expect(host.listenerCount()).toBe(0);
    expect(host.calls.map((c) => c.command)).toEqual(['plugin:event|listen', 'plugin:event|unlisten']);
  });

  it('drops a registration that completes after release', async () => {
    const host = installFakeHost({ delayListen: true });
    const handler = vi.fn();
    const sub = subscribeHostEvents({ 'pemo://pet-dizzy': handler });
    sub.release();
    await flush();
    host.resolvePending();
    await sub.settled;
    host.deliver('pemo://pet-dizzy', null);
    expect(handler).not.toHaveBeenCalled();
    expect(host.listenerCount()).toBe(0);
  });

  it('leaves the page without the event when registration is refused', async () => {
    const host = installFakeHost({ refuse: 'plugin:event|listen' });
    const handler = vi.fn();
    const sub = subscribeHostEvents({ 'pemo://pet-dizzy': handler });
    await sub.settled;
    host.deliver('pemo://pet-dizzy', null);
    expect(handler).not.toHaveBeenCalled();
  });
});
