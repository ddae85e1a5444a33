// Picked files of any content and size against the import: it never throws, always answers with
// a text, reads nothing over the size limit, and whatever it switches on is listed once.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installMemoryStorage, removeStorage } from '../testing/memoryStorage';
import { randomOutsideValues } from '../testing/randomOutsideValues';
import { seededRandom } from '../shared/seededRandom';
import { COMPANION_STORAGE_KEYS, defaultCompanionOverlay, parseCompanionOverlay } from '../companionData';
import { frontendBus } from '../bus';
import { UiDictionary } from '../i18n';
import { importPackFile } from './packImport';
import { exportPackText } from './packManagerRules';

const ROUNDS = 600;
const WORDS = ['format', 'pemopack-v1', 'id', 'pack.a', 'pack.b', 'name', 'dialogue', 'scenes', 'tap', 'emotions', 'calm', 'text', 'weight', 'when'];

beforeEach(() => {
  installMemoryStorage();
  vi.spyOn(frontendBus, 'emit').mockImplementation(() => undefined);
});

afterEach(() => {
  vi.restoreAllMocks();
  removeStorage();
});

// A valid export, a random JSON value, or a valid text with a few characters overwritten.
function fileText(random: ReturnType<typeof randomOutsideValues>, next: () => number): string {
  const valid = exportPackText({ ...defaultCompanionOverlay(), pinnedLines: [{ id: 'user.pin_a', text: { 'zh-CN': '一', en: 'one' }, timingGroup: 'typing_flow', emotion: 'calm', frequency: 'normal', enabled: true }] });
  const kind = Math.floor(next() * 3);
  if (kind === 0) return JSON.stringify({ format: 'pemopack-v1', id: next() < 0.5 ? 'pack.a' : random.value(), dialogue: random.value() });
  if (kind === 1) return JSON.stringify(random.value()) ?? random.text();
  const chars = [...valid];
  for (let i = 0; i < 3; i++) chars[Math.floor(next() * chars.length)] = random.text().slice(0, 1);
  return chars.join('');
}

describe('importing picked files', () => {
  it('answers every file with a text and keeps the overlay well formed', async () => {
    const random = randomOutsideValues(175, WORDS);
    const next = seededRandom(175);
    for (let round = 0; round < ROUNDS; round++) {
      const text = fileText(random, next);
      const size = next() < 0.1 ? 65_537 + Math.floor(next() * 1e9) : text.length;
      const read = vi.fn(async () => text);
      const locale = round % 2 ? 'en' : 'zh-CN';
      const overlay = parseCompanionOverlay(localStorage.getItem(COMPANION_STORAGE_KEYS.overlay)).overlay;
      const outcome = await importPackFile({ name: `f${round}.json`, size, text: read }, overlay, locale, UiDictionary[locale]);
      expect(outcome.text.trim()).not.toBe('');
      if (size > 65_536) expect(read).not.toHaveBeenCalled();
      const after = parseCompanionOverlay(localStorage.getItem(COMPANION_STORAGE_KEYS.overlay)).overlay;
      expect(new Set(after.activePackIds).size).toBe(after.activePackIds.length);
      if (round % 50 === 49) localStorage.clear();
    }
  });
});
