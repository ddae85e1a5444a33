import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { installFakeHost, removeWindow } from '../testing/fakeHost';
import { BUS_CHANNEL, createFrontendBus, type FrontendBusMessage } from './frontendBus';

// The framework modules load on first use; loading them once up front keeps that first load's
// time out of the delivery waits below.
beforeAll(async () => {
  await import('../host/core');
  await import('../host/event');
  await import('../host/window');
});

const flush = () => new Promise((resolve) => setTimeout(resolve, 60));
const channels: BroadcastChannel[] = [];

afterEach(() => {
  removeWindow();
  channels.splice(0).forEach((c) => c.close());
});

describe('FrontendBus in a plain browser', () => {
  it('gives each subscriber of the sending page the message once, and other pages once', async () => {
    removeWindow();
    const here = createFrontendBus();
    const there = createFrontendBus();
    const seenHere: FrontendBusMessage[] = [];
    const seenThere: FrontendBusMessage[] = [];
    const seenOther: unknown[] = [];
    const other = new BroadcastChannel(BUS_CHANNEL);
    channels.push(other);
    other.onmessage = (e) => seenOther.push(e.data);
    here.subscribe((m) => seenHere.push(m));
    const stop = there.subscribe((m) => seenThere.push(m));
    here.emit({ type: 'LOCALE_CHANGED', locale: 'en' });
    expect(seenHere).toEqual([{ type: 'LOCALE_CHANGED', locale: 'en' }]);
    await flush();
    expect(seenHere).toHaveLength(1);
    expect(seenThere).toEqual([{ type: 'LOCALE_CHANGED', locale: 'en' }]);
    expect(seenOther).toHaveLength(1);
    stop();
    here.emit({ type: 'OPTIMIZER_COPIED' });
    await flush();
    expect(seenThere).toHaveLength(1);
  });

  it('keeps a throwing listener from stopping the others and never throws to the sender', () => {
    removeWindow();
    const bus = createFrontendBus();
    const seen: string[] = [];
    bus.subscribe(() => {
      throw new Error('listener fault');
    });
    bus.subscribe((m) => seen.push(m.type));
    const error = console.error;
    console.error = () => undefined;
    expect(() => bus.emit({ type: 'PERSONAS_UPDATED' })).not.toThrow();
    console.error = error;
    expect(seen).toEqual(['PERSONAS_UPDATED']);
  });
});

describe('FrontendBus in the desktop host', () => {
  it('rides on pemo://bus: the sending page hears its own message once, through the framework', async () => {
    const host = installFakeHost();
    const bus = createFrontendBus();
    const seen: FrontendBusMessage[] = [];
    bus.subscribe((m) => seen.push(m));
    await flush();
    bus.emit({ type: 'OPTIMIZER_DONE', activeExpert: 'writer' });
    expect(seen).toHaveLength(0);
    await flush();
    expect(seen).toEqual([{ type: 'OPTIMIZER_DONE', activeExpert: 'writer' }]);
    expect(host.calls.find((c) => c.command === 'plugin:event|emit')?.args).toEqual({
      event: 'pemo://bus',
      payload: { type: 'OPTIMIZER_DONE', activeExpert: 'writer' },
    });
  });

  it('falls back to the sending page when the framework refuses the emit', async () => {
    installFakeHost({ refuse: 'plugin:event|emit' });
    const bus = createFrontendBus();
    const seen: FrontendBusMessage[] = [];
    bus.subscribe((m) => seen.push(m));
    bus.emit({ type: 'OPTIMIZER_CLOSED' });
    await flush();
    expect(seen).toEqual([{ type: 'OPTIMIZER_CLOSED' }]);
  });

  it('unsubscribing before the registration completes leaves nothing behind', async () => {
    const host = installFakeHost({ delayListen: true });
    const bus = createFrontendBus();
    const seen: FrontendBusMessage[] = [];
    const stop = bus.subscribe((m) => seen.push(m));
    await flush();
    stop();
    host.resolvePending();
    await flush();
    host.deliver('pemo://bus', { type: 'LOCALE_CHANGED', locale: 'en' });
    expect(seen).toHaveLength(0);
    expect(host.listenerCount()).toBe(0);
  });

  it('settles once the host registration completes, so a page signals ready only after it', async () => {
    const host = installFakeHost({ delayListen: true });
    const bus = createFrontendBus();
    let settled = false;
    const stop = bus.subscribe(() => undefined);
    void stop.settled.then(() => (settled = true));
    await flush();
    expect(settled).toBe(false);
    host.resolvePending();
    await flush();
    expect(settled).toBe(true);
    expect(host.listenerCount()).toBe(1);
    stop();
  });

  it('settles after a refused registration too', async () => {
    installFakeHost({ refuse: 'plugin:event|listen' });
    await expect(createFrontendBus().subscribe(() => undefined).settled).resolves.toBeUndefined();
  });
});
