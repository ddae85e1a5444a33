// Every character the pages can show is drawn by a font this machine has: the pages' own texts in
// both languages (the built bundle) and the back end's texts the pages show (bubbles, notes,
// rejections). A character no font covers would show as a box; it is found by drawing it with
// the pages' font stack and comparing the picture with that of a code point no font has.
import { readdir, readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { DIST } from './pageServer.mjs';

const BACK_END = fileURLToPath(new URL('../../../src/', import.meta.url));
// Letters, digits, punctuation and symbols; marks, joiners and selectors are drawn with others.
const SHOWN = /[\p{L}\p{N}\p{P}\p{S}]/u;

async function filesUnder(folder, pattern) {
  const entries = await readdir(folder, { recursive: true, withFileTypes: true });
  return entries.filter((e) => e.isFile() && pattern.test(e.name)).map((e) => join(e.parentPath ?? e.path, e.name));
}

// Each non-ASCII character of the files, with one file it came from.
async function charactersOf(files) {
  const found = new Map();
  for (const file of files) {
    for (const ch of await readFile(file, 'utf8')) {
      if (ch.codePointAt(0) > 0x7e && SHOWN.test(ch) && !found.has(ch)) found.set(ch, file);
    }
  }
  return found;
}

// In the page: the characters whose drawing equals that of a code point no font has.
function undrawable(characters) {
  const canvas = document.createElement('canvas');
  canvas.width = 48;
  canvas.height = 48;
  const g = canvas.getContext('2d', { willReadFrequently: true });
  g.font = `32px ${getComputedStyle(document.body).fontFamily}`;
  g.textBaseline = 'middle';
  const picture = (text) => {
    g.clearRect(0, 0, 48, 48);
    g.fillText(text, 4, 24);
    return g.getImageData(0, 0, 48, 48).data.join(',');
  };
  const missing = picture('\u{10FFFD}');
  return characters.filter((ch) => picture(ch) === missing);
}

export async function checkGlyphsDrawn(browser, origin, check) {
  const pageFiles = await filesUnder(DIST, /\.(js|css|html)$/);
  const backEndFiles = await filesUnder(BACK_END, /\.(cpp|hpp)$/);
  const characters = await charactersOf([...pageFiles, ...backEndFiles]);
  const context = await browser.newContext();
  const tab = await context.newPage();
  try {
    for (const page of ['optimizer.html', 'pet.html']) {
      await tab.goto(`${origin}/${page}`, { waitUntil: 'networkidle' });
      const missing = await tab.evaluate(undrawable, [...characters.keys()]);
      const named = missing.map((ch) => `${ch} U+${ch.codePointAt(0).toString(16).toUpperCase()} (${characters.get(ch).split(/[\\/]/).slice(-2).join('/')})`);
      check(characters.size > 100 && missing.length === 0, `${page}: every character of the pages' and the back end's texts is drawn (${characters.size})`, named.join(', '));
    }
  } finally {
    await context.close();
  }
}
