import { afterEach, describe, expect, it } from 'vitest';
import { installMemoryStorage, removeStorage } from '../testing/memoryStorage';
import { loadLocale, LOCALE_STORAGE_KEY, saveLocale } from './locale';
import { UiDictionary } from './uiDictionary';

afterEach(removeStorage);

// Every key path of a member, with the kind of value found there.
function shape(value: unknown, path = ''): string[] {
  if (typeof value === 'function') return [`${path}: function/${value.length}`];
  if (typeof value === 'string') return [`${path}: text`];
  if (value && typeof value === 'object') {
    return Object.keys(value).sort().flatMap((key) => shape((value as Record<string, unknown>)[key], path ? `${path}.${key}` : key));
  }
  return [`${path}: ${typeof value}`];
}

function texts(value: unknown): string[] {
  if (typeof value === 'string') return [value];
  if (value && typeof value === 'object') return Object.values(value).flatMap(texts);
  return [];
}

describe('UiDictionary', () => {
  it('both members carry the same keys, groups included, with templates of equal arity', () => {
    expect(shape(UiDictionary.en)).toEqual(shape(UiDictionary['zh-CN']));
  });

  it('holds the texts every screen uses: 184 top-level entries, the two groups and the safe-form texts', () => {
    const zh = UiDictionary['zh-CN'];
    expect(Object.keys(zh.companionPreview).length).toBe(15);
    expect(texts(zh.companionPreview)).toHaveLength(40);
    expect(Object.keys(zh.motionLabels)).toHaveLength(27);
    const groups = ['companionPreview', 'motionLabels', 'updateProgress', 'packManager', 'companionCard'];
    const topLevel = Object.keys(zh).filter((k) => !groups.includes(k));
    expect(topLevel.length).toBe(184 + 6);
  });

  it.each(['zh-CN', 'en'] as const)('%s has no empty text and makes no claim false on this platform', (locale) => {
    for (const text of texts(UiDictionary[locale])) {
      expect(text.trim()).not.toBe('');
      expect(text).not.toMatch(/⌘|Option \+|macOS|Keychain|--notify/);
    }
  });

  it('fills the templates in both languages', () => {
    const stats = { exposures: 3, triggered: 2.7, succeeded: 1, undone: 0 };
    expect(UiDictionary['zh-CN'].magicStatsSummary(stats)).toBe('本机匿名统计：提醒 3 次 · 施法 2 次 · 原地写回 1 次 · 撤回 0 次');
    expect(UiDictionary.en.magicStatsSummary(stats)).toBe('Local stats: Suggested 3 · Cast 2 · Applied 1 · Undone 0');
    expect(UiDictionary['zh-CN'].updaterCurrentVersionBadge('2.1.7')).toBe('当前 v2.1.7');
    expect(UiDictionary.en.updaterCurrentVersionBadge('2.1.7')).toBe('Current v2.1.7');
    const zh = UiDictionary['zh-CN'];
    expect(zh.settingsFooterBrand('2.1.7', zh.updaterChannelBeta)).toBe('汀禾 Pemo Desk Buddy · v2.1.7 (抢先版 (Beta))');
    expect(UiDictionary.en.settingsFooterBrand('2.1.7', UiDictionary.en.updaterChannelStable)).toBe('Pemo Desk Buddy · v2.1.7 (Stable)');
    expect(zh.updaterNewVersionTitle('2.2.0')).toBe('发现新版本 v2.2.0');
    expect(UiDictionary.en.updaterNewVersionTitle('2.2.0')).toBe('Update v2.2.0 Available');
    expect(zh.onboardingRailTip('Alt + S')).toBe('✦ 交互小贴士：趴墙时左右拖动可沿对话线顺滑移动并自动记忆位置；Alt + S 随时唤出面板。');
    expect(UiDictionary.en.onboardingRailTip('Ctrl + Shift + P')).toBe(
      '✦ Pro tip: Slide Pemo horizontally along any input rim to adjust position; press Ctrl + Shift + P anytime to open the panel.',
    );
  });

  it('keeps quoted texts byte for byte', () => {
    expect(UiDictionary.en.bubblePokeCheek).toBe('Mmph~ Don\u2019t poke my cheeks! ✦');
    expect(UiDictionary['zh-CN'].langToggleLabel).toBe('EN');
    expect(UiDictionary.en.langToggleLabel).toBe('简');
    expect(UiDictionary['zh-CN'].companionPreview.poses.peeking_rest_loop).toBe('枕袖歇息');
    expect(UiDictionary.en.motionLabels.console_concern).toBe('A Little Worried');
    expect(UiDictionary.en.inputPlaceholder).toBe('Type or paste your request (Ctrl + Enter to generate)…');
  });
});

describe('locale', () => {
  it.each([
    ['en', 'en'],
    ['EN', 'zh-CN'],
    ['en-US', 'zh-CN'],
    ['', 'zh-CN'],
    ['zh-CN', 'zh-CN'],
  ])('a stored %j starts the pages in %s', (stored, expected) => {
    installMemoryStorage().setItem(LOCALE_STORAGE_KEY, stored);
    expect(loadLocale()).toBe(expected);
  });

  it('starts in Chinese without storage and switching still works for the running page', () => {
    removeStorage();
    expect(loadLocale()).toBe('zh-CN');
    expect(() => saveLocale('en')).not.toThrow();
    installMemoryStorage();
    saveLocale('en');
    saveLocale('zh-CN');
    expect(localStorage.getItem(LOCALE_STORAGE_KEY)).toBe('zh-CN');
  });
});
