// The IPC object the desktop host injects into its own pages before any page script runs. In a
// plain browser it does not exist.

export interface HostEvent<T = unknown> {
  event: string;
  id: number;
  payload: T;
}

export interface InjectedIpc {
  readonly label: string;
  // Resolves with the command's JSON result; rejects with its rejection value (a JSON string).
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  // Page-side registry of event handlers; the host hands events to every page.
  listen(event: string, handler: (event: HostEvent) => void): number;
  unlisten(id: number): void;
  // Tells the host that this page's subscriptions are in place; events wait for it.
  ready(): Promise<unknown>;
  // Tells the host that the page shows a new frame (host/frame.ts decides how often).
  frameShown(): void;
}

export const IPC_GLOBAL = '__PEMO_IPC__';

export function injectedIpc(): InjectedIpc | undefined {
  if (typeof window === 'undefined') return undefined;
  return (window as unknown as Record<string, InjectedIpc | undefined>)[IPC_GLOBAL];
}

export function requireIpc(): InjectedIpc {
  const ipc = injectedIpc();
  if (!ipc) throw new Error('not inside the desktop host');
  return ipc;
}
