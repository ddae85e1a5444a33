// The framework's event API: listen to and unlisten from an event, and emit one to every window.
import { invoke } from './core';
import { requireIpc, type HostEvent } from './ipc';

export type Event<T> = HostEvent<T>;
export type UnlistenFn = () => void;

export async function listen<T>(event: string, handler: (event: Event<T>) => void): Promise<UnlistenFn> {
  await invoke('plugin:event|listen', { event });
  const ipc = requireIpc();
  const id = ipc.listen(event, handler as (event: HostEvent) => void);
  return () => {
    ipc.unlisten(id);
    invoke('plugin:event|unlisten', { event, eventId: id }).catch(() => undefined);
  };
}

export async function emit(event: string, payload?: unknown): Promise<void> {
  await invoke('plugin:event|emit', { event, payload: payload ?? null });
}
