// The texts the page and the back end must say alike (system prompts, execution protocols, the
// preserved-constraints section, the self-correction and exemption markers, the built-in service
// address) are kept once, in the back end's C++ data files. This plugin reads those literals at
// build and test time and serves them to the page as the module "virtual:prompt-texts", so the
// two builds can never drift apart.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import type { Plugin } from 'vite';

const MODULE_ID = 'virtual:prompt-texts';
const RESOLVED_ID = '\0' + MODULE_ID;

const PROMPT_DIR = resolve(__dirname, '../src/prompt');
const SOURCES = [
  'data/system_prompts.inc',
  'data/preprocess_markers.inc',
  'preserved_constraint_texts.hpp',
  'chat_client.hpp',
];

const SIMPLE_ESCAPES: Record<string, string> = { n: '\n', t: '\t', '"': '"', "'": "'", '\\': '\\', r: '\r', '0': '\0' };

// Reads the C++ string literals (ordinary and raw) from `text` starting at `from`, up to the
// statement's end (";" or the closing brace of an initialiser). Adjacent literals join, as in C++;
// a comma separates list entries.
function readLiterals(text: string, from: number): { values: string[]; end: number } {
  const values: string[] = [];
  let current: string | null = null;
  let depth = 0;
  let i = from;
  const flush = () => {
    if (current !== null) values.push(current);
    current = null;
  };
  while (i < text.length) {
    const c = text[i];
    if (c === 'R' && text[i + 1] === '"') {
      const open = text.indexOf('(', i);
      const delimiter = ')' + text.slice(i + 2, open) + '"';
      const close = text.indexOf(delimiter, open);
      current = (current ?? '') + text.slice(open + 1, close);
      i = close + delimiter.length;
    } else if (c === '"') {
      let value = '';
      i += 1;
      while (text[i] !== '"') {
        if (text[i] === '\\' && (text[i + 1] === 'u' || text[i + 1] === 'U')) {
          const digits = text[i + 1] === 'u' ? 4 : 8;
          value += String.fromCodePoint(parseInt(text.slice(i + 2, i + 2 + digits), 16));
          i += 2 + digits;
        } else if (text[i] === '\\') {
          value += SIMPLE_ESCAPES[text[i + 1]] ?? text[i + 1];
          i += 2;
        } else {
          value += text[i];
          i += 1;
        }
      }
      current = (current ?? '') + value;
      i += 1;
    } else if (c === '/' && text[i + 1] === '/') {
      i = text.indexOf('\n', i);
    } else if (c === ',') {
      flush();
      i += 1;
    } else if (c === '{') {
      depth += 1;
      i += 1;
    } else if (c === '}' || c === ';') {
      if (c === '}') depth -= 1;
      if (c === ';' || depth <= 0) break;
      i += 1;
    } else {
      i += 1;
    }
  }
  flush();
  return { values, end: i };
}

// Every `inline constexpr <type> NAME = literal;` or `NAME{ literal, ... }` of the given files,
// by name: a single text, or a list when the initialiser holds several.
export function readPromptTexts(promptDir: string = PROMPT_DIR): Record<string, string | string[]> {
  const texts: Record<string, string | string[]> = {};
  const declaration = /inline constexpr [\w:<>, ]+?\s(\w+)\s*(=|\{)/g;
  for (const file of SOURCES) {
    const source = readFileSync(resolve(promptDir, file), 'utf8');
    for (const match of source.matchAll(declaration)) {
      const start = match.index! + match[0].length - (match[2] === '{' ? 1 : 0);
      const { values } = readLiterals(source, start);
      if (values.length === 0) continue;
      texts[match[1]] = match[2] === '=' && values.length === 1 ? values[0] : values;
    }
  }
  return texts;
}

export function promptTexts(): Plugin {
  return {
    name: 'pemo-prompt-texts',
    resolveId: (id) => (id === MODULE_ID ? RESOLVED_ID : undefined),
    load(id) {
      if (id !== RESOLVED_ID) return undefined;
      for (const file of SOURCES) this.addWatchFile(resolve(PROMPT_DIR, file));
      const texts = readPromptTexts();
      return Object.entries(texts)
        .map(([name, value]) => `export const ${name} = ${JSON.stringify(value)};`)
        .join('\n');
    },
  };
}
