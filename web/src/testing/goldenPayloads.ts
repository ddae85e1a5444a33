// The back end's event payloads as it writes them (tests/fixtures/event_payloads.json, also
// checked byte for byte by the native tests), parsed for page tests in Node.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';

export const GOLDEN_PAYLOADS_PATH = resolve(__dirname, '../../../tests/fixtures/event_payloads.json');

let payloads: Record<string, string> | null = null;

/** The payload of one golden case, parsed as a page receives it; throws for an unknown case. */
export function goldenPayload<T = unknown>(name: string): T {
  payloads ??= (JSON.parse(readFileSync(GOLDEN_PAYLOADS_PATH, 'utf8')) as { payloads: Record<string, string> }).payloads;
  const text = payloads[name];
  if (text === undefined) throw new Error(`no golden payload ${name}`);
  return JSON.parse(text) as T;
}
