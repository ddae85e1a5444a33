// Readers of data from outside the page (browser storage, other windows, the back end) against a
// bounded stream of seeded random values: none throws, and what they produce is already in its
// normal form.
import { afterEach, describe, expect, it } from 'vitest';
import { installMemoryStorage, removeStorage } from '../testing/memoryStorage';
import { agentStatusBubbleText } from './agentHook';
import { readBusMessage } from './busMessages';
import { CUSTOM_ROLES_KEY, hexToRgba, LEGACY_CUSTOM_ROLES_KEY, loadCustomRoles, matchExpertRole } from './expertRoles';
import { PREFERENCES_MIRROR_KEY, readPreferencesMirror } from './preferencesMirror';
import { normaliseUserPreferences } from './preferencesNormaliser';
import { searchPianoPieces } from './pianoCatalogue';
import { normaliseSkinId } from './skins';

const ROUNDS = 1500;

// A small deterministic generator (mulberry32), so a failure replays.
function generator(seed: number) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const pick = <T>(items: readonly T[]) => items[Math.floor(next() * items.length)];
  const words = ['', ' ', 'en', 'beta', 'auto_cycle', 'https://x', 'HTTP://y', '#abc', 'done', 'idle', '__proto__', 'constructor',
    'schemaVersion', 'audio', 'magicOptimize', 'onboarding', 'clientProfile', 'modelSettings', 'deepseekApiKey', 'status', 'type',
    'LOCALE_CHANGED', 'PET_SKIN_CHANGED', 'locale', 'skinId', 'keywords', 'id', 'accentHex', '汀禾', '😀', '\u0000', 'NaN'];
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

afterEach(removeStorage);

describe('outside data', () => {
  it('the preferences normaliser never throws and its answer is a fixed point', () => {
    const random = generator(26);
    for (let i = 0; i < ROUNDS; i++) {
      const once = normaliseUserPreferences(random.value());
      expect(normaliseUserPreferences(JSON.parse(JSON.stringify(once)))).toEqual(once);
    }
  });

  it('the mirror, custom roles and skin readers take any stored text', () => {
    const random = generator(27);
    const storage = installMemoryStorage();
    for (let i = 0; i < ROUNDS; i++) {
      const stored = JSON.stringify(random.value()) ?? random.text();
      storage.setItem(PREFERENCES_MIRROR_KEY, i % 3 ? stored : random.text());
      storage.setItem(i % 2 ? CUSTOM_ROLES_KEY : LEGACY_CUSTOM_ROLES_KEY, stored);
      expect(() => readPreferencesMirror()).not.toThrow();
      const roles = loadCustomRoles();
      expect(roles.every((r) => /^#([0-9a-fA-F]{3}|[0-9a-fA-F]{6})$/.test(r.accentHex))).toBe(true);
      expect(() => matchExpertRole(random.text(), roles)).not.toThrow();
      storage.clear();
    }
  });

  it('bus messages, agent payloads, colours, skins and searches never throw', () => {
    const random = generator(28);
    for (let i = 0; i < ROUNDS; i++) {
      const data = random.value();
      const message = readBusMessage(data);
      if (message) expect(readBusMessage(message)).toEqual(message);
      const bubble = agentStatusBubbleText((data ?? {}) as never, i % 2 ? 'en' : 'zh-CN');
      expect(bubble === null || bubble.startsWith('✦ ')).toBe(true);
      expect(hexToRgba(random.text(), 0.5)).toMatch(/^rgba\(\d+, \d+, \d+, 0\.5\)$/);
      expect(['classic', 'qingci', 'jinli', 'shanhai']).toContain(normaliseSkinId(data));
      expect(() => searchPianoPieces(random.text())).not.toThrow();
    }
  });
});
