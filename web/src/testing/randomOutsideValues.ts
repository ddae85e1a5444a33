// Seeded random values of the kinds that arrive from outside a page (storage, other windows, the
// back end): words the readers look for, odd numbers, nesting, arbitrary UTF-16.
import { seededRandom } from '../shared/seededRandom';

// A seeded generator, so a failure replays.
// `extraWords` adds the member names and values a particular reader looks for.
export function randomOutsideValues(seed: number, extraWords: readonly string[] = []) {
  const next = seededRandom(seed);
  const pick = <T>(items: readonly T[]) => items[Math.floor(next() * items.length)];
  const words = ['', ' ', 'en', 'beta', 'auto_cycle', 'https://x', 'HTTP://y', '#abc', 'done', 'idle', '__proto__', 'constructor',
    'schemaVersion', 'audio', 'magicOptimize', 'onboarding', 'clientProfile', 'modelSettings', 'deepseekApiKey', 'status', 'type',
    'LOCALE_CHANGED', 'PET_SKIN_CHANGED', 'locale', 'skinId', 'keywords', 'id', 'accentHex', '汀禾', '😀', '\u0000', 'NaN', ...extraWords];
  const value = (depth: number): unknown => {
    switch (Math.floor(next() * (depth > 3 ? 5 : 8))) {
      case 0: return pick(words);
      case 1: return pick([0, -1, 0.5, 1.5, 4.6, 30.4, 1e308, -1e308, NaN, Infinity, 2 ** 53]);
      case 2: return pick([true, false, null, undefined]);
      case 3: return pick(words) + pick(words);
      case 4: return String.fromCharCode(...Array.from({ length: Math.floor(next() * 6) }, () => Math.floor(next() * 0xffff)));
      case 5: return Array.from({ length: Math.floor(next() * 4) }, () => value(depth + 1));
      default: return Object.fromEntries(Array.from({ length: Math.floor(next() * 6) }, () => [pick(words), value(depth + 1)]));
    }
  };
  return { value: () => value(0), text: () => String(pick(words)) + String(value(4)) };
}
