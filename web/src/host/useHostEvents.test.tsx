// @vitest-environment jsdom
import { act, cleanup, render } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { installFakeIpc } from '../testing/fakeIpc';
import { removeWindowHost } from '../testing/fakeHost';
import { useHostEvents } from './useHostEvents';

let ready: (() => Promise<void>) | null = null;
const heard: string[] = [];

function Listener({ tag }: { tag: string }) {
  ready = useHostEvents({ 'pemo://open-onboarding': () => void heard.push(tag) });
  return null;
}

const settle = () => act(() => new Promise((done) => setTimeout(done, 0)));

beforeAll(async () => {
  await import('./core');
  await import('./event');
});

afterEach(() => {
  cleanup();
  heard.length = 0;
  removeWindowHost();
});

describe('useHostEvents', () => {
  it('settles only once the host has registered the listener, calls the latest handler, and lets go at unmount', async () => {
    const host = installFakeIpc(window as unknown as Record<string, unknown>, { label: 'optimizer', delayListen: true });
    const view = render(<Listener tag="first" />);
    let settled = false;
    void ready!().then(() => {
      settled = true;
    });
    await settle();
    expect(settled).toBe(false);
    host.resolvePending();
    await settle();
    expect(settled).toBe(true);
    view.rerender(<Listener tag="second" />);
    await act(async () => host.deliver('pemo://open-onboarding', null));
    expect(heard).toEqual(['second']);
    expect(host.listenerCount()).toBe(1);
    view.unmount();
    expect(host.listenerCount()).toBe(0);
  });

  it('settles at once in a plain browser', async () => {
    render(<Listener tag="x" />);
    await expect(ready!()).resolves.toBeUndefined();
  });
});
