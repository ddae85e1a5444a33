// Back-end event handlers for the life of a component (host mode only; a plain browser has no
// back end). The handlers may change on every render; the registration follows only the set of
// event names. The returned function settles once the registrations are in place, so a page can
// tell the host it is ready without missing what the back end sends at start.
import { useCallback, useEffect, useRef } from 'react';
import { isDesktopHost, subscribeHostEvents } from './hostBridge';
import type { HostEventHandlers, HostEventName } from './hostEvents';

export function useHostEvents(handlers: HostEventHandlers): () => Promise<void> {
  const latest = useRef(handlers);
  latest.current = handlers;
  const settled = useRef<{ promise: Promise<void>; resolve: () => void } | null>(null);
  if (settled.current === null) {
    let resolve = () => undefined as void;
    const promise = new Promise<void>((done) => {
      resolve = done;
    });
    settled.current = { promise, resolve };
  }
  const names = Object.keys(handlers).sort().join(' ');

  useEffect(() => {
    const done = settled.current!.resolve;
    if (!isDesktopHost() || names === '') {
      done();
      return undefined;
    }
    let alive = true;
    const forwarded: Record<string, (payload: unknown) => void> = {};
    for (const name of names.split(' ') as HostEventName[]) {
      forwarded[name] = (payload) => (latest.current[name] as ((p: unknown) => void) | undefined)?.(payload);
    }
    const subscription = subscribeHostEvents(forwarded as HostEventHandlers);
    void subscription.settled.then(() => {
      if (alive) done();
    });
    return () => {
      alive = false;
      subscription.release();
    };
  }, [names]);

  return useCallback(() => settled.current!.promise, []);
}
