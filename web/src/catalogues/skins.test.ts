import { afterEach, describe, expect, it } from 'vitest';
import { installMemoryStorage, removeStorage } from '../testing/memoryStorage';
import { isSkinId, normaliseSkinId, PET_SKIN_STORAGE_KEY, readStoredSkin, skinLabel, skinOptions, spriteSheetPath, storeSkin } from './skins';

afterEach(removeStorage);

describe('skins', () => {
  it('offers the four skins in order', () => {
    expect(skinOptions.map((o) => o.id)).toEqual(['classic', 'qingci', 'jinli', 'shanhai']);
    expect(skinOptions.every((o) => o.swatches.length === 3 && /^#[0-9A-F]{6}$/.test(o.accent))).toBe(true);
  });

  it.each([
    ['qingci', true, 'qingci'],
    ['Qingci', false, 'classic'],
    ['default', false, 'classic'],
    ['', false, 'classic'],
    [null, false, 'classic'],
    [{ id: 'jinli' }, false, 'classic'],
  ])('%j: skin id %s, normalised %s', (value, valid, normalised) => {
    expect(isSkinId(value)).toBe(valid);
    expect(normaliseSkinId(value)).toBe(normalised);
  });

  it('reads the stored skin normalised, classic without storage', () => {
    const storage = installMemoryStorage();
    expect(readStoredSkin()).toBe('classic');
    storage.setItem(PET_SKIN_STORAGE_KEY, 'Qingci');
    expect(readStoredSkin()).toBe('classic');
    storage.setItem(PET_SKIN_STORAGE_KEY, 'shanhai');
    expect(readStoredSkin()).toBe('shanhai');
    removeStorage();
    expect(readStoredSkin()).toBe('classic');
    expect(() => storeSkin('jinli')).not.toThrow();
  });

  it('stores a choice that is not a skin as classic, and drops a failing write', () => {
    installMemoryStorage();
    storeSkin('midnight');
    expect(localStorage.getItem(PET_SKIN_STORAGE_KEY)).toBe('classic');
    storeSkin('jinli');
    expect(localStorage.getItem(PET_SKIN_STORAGE_KEY)).toBe('jinli');
    installMemoryStorage({ failWrites: true });
    expect(() => storeSkin('qingci')).not.toThrow();
  });

  it('builds sprite sheet paths', () => {
    expect(spriteSheetPath('classic', 'typing_loop')).toBe('/sprites/typing_loop.webp');
    expect(spriteSheetPath('jinli', 'land_bounce')).toBe('/sprites/skins/jinli/land_bounce.webp');
  });

  it.each([
    ['shanhai', 'en', 'Shanhai Star Atlas'],
    ['shanhai', 'zh-CN', '山海星圖'],
    ['shanhai', 'fr', '山海星圖'],
    ['nope', 'en', 'Moonlit Academy'],
  ])('skinLabel(%s, %s) is %s', (skin, locale, label) => {
    expect(skinLabel(skin, locale)).toBe(label);
  });
});

describe('choosing a skin', () => {
  it('stores and announces the normalised choice, and still announces when storage refuses', async () => {
    const { frontendBus } = await import('../bus/bus');
    const { announceSkinChoice } = await import('./usePetSkin');
    const heard: unknown[] = [];
    const stop = frontendBus.subscribe((m) => heard.push(m));
    installMemoryStorage();
    expect(announceSkinChoice('Jinli')).toBe('classic');
    expect(localStorage.getItem(PET_SKIN_STORAGE_KEY)).toBe('classic');
    expect(announceSkinChoice('qingci')).toBe('qingci');
    installMemoryStorage({ failWrites: true });
    expect(announceSkinChoice('shanhai')).toBe('shanhai');
    stop();
    expect(heard).toEqual([
      { type: 'PET_SKIN_CHANGED', skinId: 'classic' },
      { type: 'PET_SKIN_CHANGED', skinId: 'qingci' },
      { type: 'PET_SKIN_CHANGED', skinId: 'shanhai' },
    ]);
  });
});
