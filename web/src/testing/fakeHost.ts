// A stand-in for the IPC object the desktop host injects, for page-module tests in Node.
import type { HostEvent, InjectedIpc } from '../host/ipc';

export interface FakeHostOptions {
  delayListen?: boolean;
  refuse?: string;
}

export interface FakeHost {
  calls: Array<{ command: string; args: Record<string, unknown> }>;
  deliver(event: string, payload: unknown): void;
  listenerCount(): number;
  resolvePending(): void;
}

export function removeWindow(): void {
  delete (globalThis as Record<string, unknown>).window;
}

export function installFakeHost(options: FakeHostOptions = {}): FakeHost {
  const listeners = new Map<number, { event: string; handler: (e: HostEvent) => void }>();
  const calls: FakeHost['calls'] = [];
  const pending: Array<() => void> = [];
  let next = 1;
  const ipc: InjectedIpc = {
    label: 'pet',
    invoke(command, args = {}) {
      calls.push({ command, args });
      if (command === options.refuse) return Promise.reject(`Command ${command} not allowed by ACL`);
      if (command === 'plugin:event|emit') {
        const { event, payload } = args as { event: string; payload: unknown };
        queueMicrotask(() => fake.deliver(event, payload));
      }
      if (command === 'plugin:event|listen' && options.delayListen) {
        return new Promise((resolve) => pending.push(() => resolve(null)));
      }
      return Promise.resolve(null);
    },
    listen(event, handler) {
      const id = next++;
      listeners.set(id, { event, handler });
      return id;
    },
    unlisten(id) {
      listeners.delete(id);
    },
    ready: () => Promise.resolve(null),
  };
  (globalThis as Record<string, unknown>).window = { __PEMO_IPC__: ipc };
  const fake: FakeHost = {
    calls,
    deliver(event, payload) {
      for (const [id, l] of [...listeners]) if (l.event === event) l.handler({ event, id, payload });
    },
    listenerCount: () => listeners.size,
    resolvePending() {
      pending.splice(0).forEach((resolve) => resolve());
    },
  };
  return fake;
}
