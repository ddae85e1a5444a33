// The pages' own message bus: the framework event "pemo://bus" inside the desktop host, a
// BroadcastChannel between tabs of one origin in a plain browser.
import { readBusMessage, type FrontendBusMessage } from './busMessages';
import { isDesktopHost, listenEvent, type UnlistenFn } from '../host/hostBridge';

export type { FrontendBusMessage };

export const BUS_EVENT = 'pemo://bus';
export const BUS_CHANNEL = 'pemo-desk-buddy-bus';

export type BusListener = (message: FrontendBusMessage) => void;

// Called to unsubscribe; `settled` tells when the host registration has completed or failed
// (at once in a plain browser), so a page can signal ready only after it.
export type BusUnsubscribe = (() => void) & { settled: Promise<void> };

export interface FrontendBus {
  emit(message: FrontendBusMessage): void;
  subscribe(listener: BusListener): BusUnsubscribe;
}

export function createFrontendBus(): FrontendBus {
  const listeners = new Set<BusListener>();
  const deliverLocally = (message: FrontendBusMessage) => {
    for (const listener of [...listeners]) {
      try {
        listener(message);
      } catch (error) {
        console.error(error);
      }
    }
  };
  const channel = !isDesktopHost() && typeof BroadcastChannel !== 'undefined' ? new BroadcastChannel(BUS_CHANNEL) : null;
  if (channel) {
    channel.onmessage = (event: MessageEvent) => {
      const message = readBusMessage(event.data);
      if (message) deliverLocally(message);
    };
  }

  return {
    emit(message) {
      if (isDesktopHost()) {
        import('../host/event')
          .then(({ emit }) => emit(BUS_EVENT, message))
          .catch(() => deliverLocally(message));
        return;
      }
      deliverLocally(message);
      try {
        channel?.postMessage(message);
      } catch {
        // A message that cannot be cloned stays inside this page.
      }
    },
    subscribe(listener) {
      listeners.add(listener);
      let alive = true;
      let unlisten: UnlistenFn | undefined;
      const settled = isDesktopHost()
        ? listenEvent<unknown>(BUS_EVENT, (event) => {
            const message = readBusMessage(event.payload);
            if (alive && message) listener(message);
          })
            .then((release) => {
              if (alive) unlisten = release;
              else release();
            })
            .catch(() => undefined)
        : Promise.resolve();
      const unsubscribe = () => {
        alive = false;
        listeners.delete(listener);
        unlisten?.();
      };
      return Object.assign(unsubscribe, { settled });
    },
  };
}
