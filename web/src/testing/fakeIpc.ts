// A stand-in for the IPC object the desktop host injects. One self-contained function (no
// imports, no outer names), so the browser tier can inject its source text into a page with
// `page.addInitScript` and the Node tests can call it directly: both drive the same fake.

export interface FakeIpcCall {
  command: string;
  args: Record<string, unknown>;
}

// An answer of the table: the value to resolve with, or `{ reject }` for a rejection.
export type FakeAnswer = { resolve: unknown } | { reject: unknown };

export interface FakeIpcOptions {
  label?: string;
  answers?: Record<string, FakeAnswer>;
  // Commands refused as the access list refuses them.
  refuse?: string[];
  // Event registrations wait until `resolvePending` is called.
  delayListen?: boolean;
}

export interface FakeIpcControl {
  calls: FakeIpcCall[];
  readyCalls: number;
  frameNotices: number;
  deliver(event: string, payload: unknown): void;
  listenerCount(): number;
  resolvePending(): void;
  setAnswer(command: string, answer: FakeAnswer): void;
}

export function installFakeIpc(target: Record<string, unknown>, options: FakeIpcOptions = {}): FakeIpcControl {
  type Handler = (event: { event: string; id: number; payload: unknown }) => void;
  const listeners = new Map<number, { event: string; handler: Handler }>();
  const answers: Record<string, FakeAnswer> = { ...(options.answers ?? {}) };
  const pending: Array<() => void> = [];
  let nextId = 1;
  const control: FakeIpcControl = {
    calls: [],
    readyCalls: 0,
    frameNotices: 0,
    deliver(event, payload) {
      for (const [id, l] of [...listeners]) if (l.event === event) l.handler({ event, id, payload });
    },
    listenerCount: () => listeners.size,
    resolvePending() {
      pending.splice(0).forEach((resolve) => resolve());
    },
    setAnswer(command, answer) {
      answers[command] = answer;
    },
  };
  target.__PEMO_IPC__ = {
    label: options.label ?? 'pet',
    invoke(command: string, args: Record<string, unknown> = {}) {
      control.calls.push({ command, args: JSON.parse(JSON.stringify(args)) });
      if ((options.refuse ?? []).includes(command)) return Promise.reject(`Command ${command} not allowed by ACL`);
      if (command === 'plugin:event|emit') {
        const { event, payload } = args as { event: string; payload: unknown };
        queueMicrotask(() => control.deliver(event, payload));
      }
      if (command === 'plugin:event|listen' && options.delayListen) {
        return new Promise((resolve) => pending.push(() => resolve(null)));
      }
      const answer = answers[command];
      if (answer && 'reject' in answer) return Promise.reject(answer.reject);
      return Promise.resolve(answer ? answer.resolve : null);
    },
    listen(event: string, handler: Handler) {
      const id = nextId++;
      listeners.set(id, { event, handler });
      return id;
    },
    unlisten(id: number) {
      listeners.delete(id);
    },
    ready() {
      control.readyCalls++;
      return Promise.resolve(null);
    },
    frameShown() {
      control.frameNotices++;
    },
  };
  target.__PEMO_FAKE__ = control;
  return control;
}
