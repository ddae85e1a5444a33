// The pages' own message bus: the framework event "pemo://bus" inside the desktop host, a
// BroadcastChannel between tabs of one origin in a plain browser.
import { isDesktopHost, listenEvent, type UnlistenFn } from './hostBridge';

export const BUS_EVENT = 'pemo://bus';
export const BUS_CHANNEL = 'pemo-desk-buddy-bus';

export interface FrontendBusMessage {
  type: string;
  [field: string]: unknown;
}

export type BusListener = (message: FrontendBusMessage) => void;

export interface FrontendBus {
  emit(message: FrontendBusMessage): void;
  subscribe(listener: BusListener): () => void;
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
  if (channel) channel.onmessage = (event: MessageEvent) => deliverLocally(event.data as FrontendBusMessage);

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
      if (isDesktopHost()) {
        listenEvent<FrontendBusMessage>(BUS_EVENT, (event) => {
          if (alive) listener(event.payload);
        })
          .then((release) => {
            if (alive) unlisten = release;
            else release();
          })
          .catch(() => undefined);
      }
      return () => {
        alive = false;
        listeners.delete(listener);
        unlisten?.();
      };
    },
  };
}
