// The fake desktop host for page-module tests in Node: a global `window` carrying the same fake
// IPC object the browser tier injects into real pages.
import { installFakeIpc, type FakeIpcControl, type FakeIpcOptions } from './fakeIpc';

export type FakeHost = FakeIpcControl;

export interface FakeHostOptions extends Omit<FakeIpcOptions, 'refuse'> {
  refuse?: string | string[];
}

export function removeWindow(): void {
  delete (globalThis as Record<string, unknown>).window;
}

export function installFakeHost(options: FakeHostOptions = {}): FakeHost {
  const target: Record<string, unknown> = {};
  (globalThis as Record<string, unknown>).window = target;
  const refuse = options.refuse === undefined ? [] : ([] as string[]).concat(options.refuse);
  return installFakeIpc(target, { ...options, refuse });
}

// The jsdom page tests install the fake IPC on jsdom's own window; this takes it off again.
export function removeWindowHost(): void {
  const target = window as unknown as Record<string, unknown>;
  delete target.__PEMO_IPC__;
  delete target.__PEMO_FAKE__;
}
