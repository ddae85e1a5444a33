// The back end's side of the seam, read by the pages: every event the harness printed in its
// golden scenarios, each payload shape once, is checked against the payload type the pages
// declare for that event (the type every listener reads it through). A member the back end
// renames, drops or adds, or a spelling it changes, no longer matches, and this test names it.
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import ts from 'typescript';
import { expect, test } from 'vitest';

const WEB = fileURLToPath(new URL('../../', import.meta.url));
const SCENARIOS = fileURLToPath(new URL('../../../tests/harness/scenarios/', import.meta.url));
// Events the pages read through a record of their own rather than the host-event table.
const READ_AS: Record<string, string> = {
  'pemo://user-preferences-updated': 'StoredUserPreferences',
};

// A payload's shape: its members' names and kinds, not their values.
function shapeOf(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(shapeOf);
  if (value !== null && typeof value === 'object') {
    return Object.fromEntries(Object.entries(value).map(([k, v]) => [k, shapeOf(v)]));
  }
  return value === null ? null : typeof value;
}

function printedEvents(): Map<string, { event: string; payload: unknown; scenario: string }> {
  const found = new Map<string, { event: string; payload: unknown; scenario: string }>();
  for (const file of readdirSync(SCENARIOS).filter((f) => f.endsWith('.expected.jsonl'))) {
    for (const line of readFileSync(join(SCENARIOS, file), 'utf8').split('\n')) {
      if (!line.startsWith('{"event":')) continue;
      const { event, payload } = JSON.parse(line) as { event: string; payload: unknown };
      const key = `${event} ${JSON.stringify(shapeOf(payload))}`;
      if (!found.has(key)) found.set(key, { event, payload, scenario: file });
    }
  }
  return found;
}

test('every event payload the back end printed is what the pages read', () => {
  const events = [...printedEvents().values()];
  const src = join(WEB, 'src/').replaceAll('\\', '/');
  const lines = [
    `import type { HostEventPayloads } from '${src}host/hostEvents';`,
    `import type { ${[...new Set(Object.values(READ_AS))].join(', ')} } from '${src}userPreferences/records';`,
    ...events.map(({ event, payload, scenario }, i) => {
      const type = READ_AS[event] ?? `HostEventPayloads[${JSON.stringify(event)}]`;
      return `export const e${i}: ${type} = ${JSON.stringify(payload)}; // ${scenario}`;
    }),
  ];
  const folder = mkdtempSync(join(tmpdir(), 'pemo-seam-'));
  try {
    const file = join(folder, 'payloads.ts');
    writeFileSync(file, lines.join('\n'));
    const config = ts.parseJsonConfigFileContent(ts.readConfigFile(join(WEB, 'tsconfig.json'), ts.sys.readFile).config, ts.sys, WEB);
    const program = ts.createProgram([file], { ...config.options, noUnusedLocals: false });
    const problems = ts
      .getPreEmitDiagnostics(program, program.getSourceFile(file))
      .map((d) => `${lines[(d.file?.getLineAndCharacterOfPosition(d.start ?? 0).line ?? 0)].slice(0, 160)}\n    ${ts.flattenDiagnosticMessageText(d.messageText, '\n    ')}`);
    expect(events.length).toBeGreaterThan(20);
    expect(problems).toEqual([]);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}, 60_000);
