// Readers of data from outside the page (browser storage, other windows, the back end) against a
// bounded stream of seeded random values: none throws, and what they produce is already in its
// normal form.
import { afterEach, describe, expect, it } from 'vitest';
import { installMemoryStorage, removeStorage } from '../testing/memoryStorage';
import { randomOutsideValues as generator } from '../testing/randomOutsideValues';
import { agentStatusBubbleText } from '../host/agentHook';
import { readBusMessage } from '../bus/busMessages';
import { CUSTOM_ROLES_KEY, hexToRgba, LEGACY_CUSTOM_ROLES_KEY, loadCustomRoles, matchExpertRole } from '../catalogues/expertRoles';
import { PREFERENCES_MIRROR_KEY, readPreferencesMirror } from './preferencesMirror';
import { normaliseUserPreferences } from './preferencesNormaliser';
import { searchPianoPieces } from '../catalogues/pianoCatalogue';
import { normaliseSkinId } from '../catalogues/skins';

const ROUNDS = 1500;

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
