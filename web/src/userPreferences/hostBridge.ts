// How a page reaches the back end: the mode test, commands, and event subscriptions. The
// framework's modules are loaded on the first call that needs them, never at page start, so a
// plain browser never requests them.
import type { Event, UnlistenFn } from '../host/event';

// The name the host injects its IPC object under (host/ipc.ts); spelled here so that this module
// never loads the framework's modules by itself.
const IPC_GLOBAL = '__PEMO_IPC__';

export type { Event, UnlistenFn };

// Host mode: the window carries the IPC object the desktop host injects. Computed on every call.
export function isDesktopHost(): boolean {
  return typeof window !== 'undefined' && window !== null && Boolean((window as unknown as Record<string, unknown>)[IPC_GLOBAL]);
}

export async function invokeCommand<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  const { invoke } = await import('../host/core');
  return invoke<T>(command, args);
}

export async function listenEvent<T>(event: string, handler: (event: Event<T>) => void): Promise<UnlistenFn> {
  const { listen } = await import('../host/event');
  return listen<T>(event, handler);
}

export interface Subscription {
  release(): void;
  // Settles once every registration has completed or failed.
  settled: Promise<void>;
}

// The subscription pattern of every page: handlers run only while the subscriber lives, a
// registration that completes after release is dropped at once, failures leave the page without
// that event.
export function subscribeHostEvents(handlers: Record<string, (payload: unknown) => void>): Subscription {
  let alive = true;
  const unlistens: UnlistenFn[] = [];
  const registrations = Object.entries(handlers).map(([name, handler]) =>
    listenEvent(name, (event) => {
      if (alive) handler(event.payload);
    })
      .then((unlisten) => {
        if (alive) unlistens.push(unlisten);
        else unlisten();
      })
      .catch(() => undefined),
  );
  return {
    release() {
      alive = false;
      unlistens.splice(0).forEach((unlisten) => unlisten());
    },
    settled: Promise.all(registrations).then(() => undefined),
  };
}

// Events the host sends before this signal wait in its queue.
export function markBridgeReady(): void {
  const ipc = (window as unknown as Record<string, { ready?: () => Promise<unknown> } | undefined>)[IPC_GLOBAL];
  ipc?.ready?.().catch(() => undefined);
}
