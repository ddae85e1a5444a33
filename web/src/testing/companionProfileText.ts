// The one text form of the built-in companion profile: the back end embeds these exact bytes and
// seeds companion.json with them, so they must never depend on how a JSON library lays out text.
// Two-space indent, CR LF after every line; persona and thresholds one key per line; a wall loop
// per line; a rule over four lines and a dialogue line over three, between lines of its braces.

import type { CompanionProfile } from '../companionData/companionProfile';

const EOL = '\r\n';

type Json = null | boolean | number | string | Json[] | { [key: string]: Json };

function inline(value: unknown): string {
  if (Array.isArray(value)) return `[${value.map(inline).join(', ')}]`;
  if (value !== null && typeof value === 'object') {
    const fields = Object.entries(value).map(([key, item]) => `${JSON.stringify(key)}: ${inline(item)}`);
    return `{${fields.join(', ')}}`;
  }
  return JSON.stringify(value);
}

function fields(record: object, keys: readonly string[]): string {
  const values = record as Record<string, unknown>;
  return keys.map((key) => `${JSON.stringify(key)}: ${inline(values[key])}`).join(', ');
}

function pretty(value: Json, indent: string): string[] {
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return [inline(value)];
  const entries = Object.entries(value);
  const lines = ['{'];
  entries.forEach(([key, item], index) => {
    const body = pretty(item, `${indent}  `);
    const comma = index < entries.length - 1 ? ',' : '';
    lines.push(`${indent}  ${JSON.stringify(key)}: ${body[0]}`, ...body.slice(1));
    lines[lines.length - 1] += comma;
  });
  lines.push(`${indent}}`);
  return lines;
}

const RULE_LINES = [
  ['id', 'scene'],
  ['from', 'to'],
  ['emotion', 'gesture', 'priority'],
  ['weight', 'cooldownMs', 'durationMs', 'speakChance'],
] as const;

const DIALOGUE_LINES = [['id', 'scenes', 'emotions', 'length'], ['text'], ['weight', 'cooldownMs', 'minQuietMs']] as const;

function spread(entries: readonly object[], groups: readonly (readonly string[])[]): string[] {
  const lines: string[] = [];
  entries.forEach((entry, index) => {
    lines.push('    {');
    groups.forEach((keys, row) => lines.push(`      ${fields(entry, keys)}${row < groups.length - 1 ? ',' : ''}`));
    lines.push(index < entries.length - 1 ? '    },' : '    }');
  });
  return lines;
}

/** Writes a profile (keys in the validated order) in the built-in profile's text form. */
export function formatCompanionProfileText(profile: Readonly<CompanionProfile>): string {
  const states = profile.states as Record<string, unknown>;
  const stateNames = Object.keys(states);
  const lines = [
    '{',
    `  "version": ${inline(profile.version)},`,
    ...pretty({ persona: profile.persona, thresholds: profile.thresholds } as unknown as Json, '').slice(1, -1),
  ];
  lines[lines.length - 1] += ',';
  lines.push('  "states": {');
  stateNames.forEach((name, index) =>
    lines.push(`    ${JSON.stringify(name)}: ${inline(states[name])}${index < stateNames.length - 1 ? ',' : ''}`),
  );
  lines.push('  },', '  "rules": [', ...spread(profile.rules, RULE_LINES), '  ],');
  lines.push('  "dialogue": [', ...spread(profile.dialogue, DIALOGUE_LINES), '  ]', '}');
  return lines.map((line) => line + EOL).join('');
}
