// How a page reaches the back end: the mode test, commands, and event subscriptions. The
// framework's modules are loaded on the first call that needs them, never at page start, so a
// plain browser never requests them.
import type { COMMANDS, CommandName } from './commandVocabulary';
import type { Event, UnlistenFn } from './event';
import type { HostEventHandlers, HostEventName } from './hostEvents';

// The name the host injects its IPC object under (host/ipc.ts); spelled here so that this module
// never loads the framework's modules by itself.
const IPC_GLOBAL = '__PEMO_IPC__';

export type { Event, UnlistenFn };

// Host mode: the window carries the IPC object the desktop host injects. Computed on every call.
export function isDesktopHost(): boolean {
  return typeof window !== 'undefined' && window !== null && Boolean((window as unknown as Record<string, unknown>)[IPC_GLOBAL]);
}

export type { CommandName };

// The arguments of a command as the back end's table declares them: exactly its keys, optional
// ones may be left out or null.
type ArgSpecs<C extends CommandName> = (typeof COMMANDS)[C]['args'];
// Records (kinds named after the record) are checked by the back end, not here.
type ArgKinds = { string: string; bool: boolean; u32: number; i32: number; 'list<u32>': number[] };
type ArgValue<Kind> = Kind extends keyof ArgKinds ? ArgKinds[Kind] : unknown;
export type CommandArgs<C extends CommandName> = {
  [K in keyof ArgSpecs<C> as ArgSpecs<C>[K] extends { optional: false } ? K : never]: ArgValue<ArgSpecs<C>[K] extends { kind: infer Kind } ? Kind : never>;
} & {
  [K in keyof ArgSpecs<C> as ArgSpecs<C>[K] extends { optional: true } ? K : never]?: ArgValue<ArgSpecs<C>[K] extends { kind: infer Kind } ? Kind : never> | null;
};

// The answer type is given (`invokeCommand<T>(...)`) or comes from the caller's context
// (`const x: T = await invokeCommand(...)`); in the second form the argument keys are checked
// against the table too. A failed import of the framework's module is a rejection of the call.
export async function invokeCommand<T = unknown, C extends CommandName = CommandName>(
  command: C,
  args?: CommandArgs<C>,
): Promise<T> {
  const { invoke } = await import('./core');
  return invoke<T>(command, (args ?? {}) as Record<string, unknown>);
}

// A rejection as the text the pages show: the back end rejects with a JSON string; anything else
// (an Error of the framework, an odd value) is turned into text.
export function rejectionText(reason: unknown): string {
  if (typeof reason === 'string') return reason;
  if (reason instanceof Error) return reason.message;
  if (reason && typeof reason === 'object' && typeof (reason as { message?: unknown }).message === 'string') {
    return (reason as { message: string }).message;
  }
  try {
    return JSON.stringify(reason) ?? String(reason);
  } catch {
    return String(reason);
  }
}

export async function listenEvent<T>(event: string, handler: (event: Event<T>) => void): Promise<UnlistenFn> {
  const { listen } = await import('./event');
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
export function subscribeHostEvents(handlers: HostEventHandlers): Subscription {
  let alive = true;
  const unlistens: UnlistenFn[] = [];
  const entries = Object.entries(handlers) as Array<[HostEventName, (payload: unknown) => void]>;
  const registrations = entries.map(([name, handler]) =>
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

// The host holds back-end events for a page (pemo://bus included) until the page calls this. Each
// page calls it once, after its mount-time subscriptions have settled (`Subscription.settled`), so
// that nothing sent at start-up is lost; calling it earlier drops what arrives in between.
export function markBridgeReady(): void {
  if (!isDesktopHost()) return;
  const ipc = (window as unknown as Record<string, { ready?: () => Promise<unknown> } | undefined>)[IPC_GLOBAL];
  ipc?.ready?.().catch(() => undefined);
}
