import { describe, expect, it } from 'vitest';
import {
  assembleCompanionConfig,
  defaultCompanionOverlay,
  getPersonaPreset,
  type CompanionOverlay,
  type CustomPreset,
} from '../companionData';
import { UiDictionary } from '../i18n';
import { activePackCount, commitCatchphrase, currentSliders, saveCustomPreset, sliderValue } from './companionCardRules';

const bundleWith = (overlay: Partial<CompanionOverlay>) =>
  assembleCompanionConfig({ activeSkin: 'classic', rawOverlayJson: JSON.stringify({ ...defaultCompanionOverlay(), ...overlay }) });

const CATCHPHRASE = { 'zh-CN': '慢慢来', en: 'Take your time' };

describe('companion card rules', () => {
  it.each([
    [-0.6 + 0.04, -0.6, -0.6],
    [-0.6 - 0.04, -0.6, -0.6],
    [-0.6 + 0.041, -0.6, -0.56],
    [0.333, 0, 0.33],
    [1, 0.97, 0.97],
  ])('slider at %f with baseline %f stores %f', (value, baseline, stored) => {
    expect(sliderValue(value, baseline)).toBe(stored);
  });

  it.each([
    ['zh-CN', '好'.repeat(38), 'set'],
    ['zh-CN', '好'.repeat(39), 'refuse'],
    ['en', 'a'.repeat(96), 'set'],
    ['en', 'a'.repeat(97), 'refuse'],
    ['en', 'see https://example.com', 'refuse'],
    ['en', '<b>bold</b>', 'refuse'],
    ['en', '   ', 'remove'],
  ] as const)('%s catchphrase %j: %s', (locale, typed, kind) => {
    const commit = commitCatchphrase(typed, CATCHPHRASE, locale, UiDictionary[locale]);
    expect(commit.kind).toBe(kind);
    if (commit.kind === 'set') expect(commit.catchphrase).toEqual({ ...CATCHPHRASE, [locale]: typed });
  });

  it('names the refusal with the limit of the UI language', () => {
    expect(commitCatchphrase('好'.repeat(39), CATCHPHRASE, 'zh-CN', UiDictionary['zh-CN'])).toEqual({ kind: 'refuse', error: '最多 38 个字，不支持链接或代码标签' });
    expect(commitCatchphrase('a'.repeat(97), CATCHPHRASE, 'en', UiDictionary.en)).toEqual({ kind: 'refuse', error: 'Up to 96 plain characters without URLs or HTML.' });
  });

  it('a preset saved without a name in English on fox_gentle is "My Gentle Fox" with the tuning in effect', () => {
    const sliders = { sharpness: 0.2, liveliness: -0.35, verbosity: 0 };
    const bundle = bundleWith({ overrides: { sliders } });
    const outcome = saveCustomPreset(bundle, '  ', 1_700_000_000_000, UiDictionary.en);
    expect(outcome.kind).toBe('save');
    if (outcome.kind !== 'save') return;
    expect(outcome.preset).toMatchObject({
      id: `custom.p_${(1_700_000_000_000).toString(36)}`,
      basePresetId: 'fox_gentle',
      name: { 'zh-CN': 'My Gentle Fox', en: 'My Gentle Fox' },
      sliders,
      catchphrase: bundle.config.persona.voice.catchphrase,
    });
    expect(outcome.overlay.activePresetId).toBe(outcome.preset.id);
    expect('overrides' in outcome.overlay).toBe(false);
    const chinese = saveCustomPreset(bundle, '', 1, UiDictionary['zh-CN']);
    expect(chinese.kind === 'save' && chinese.preset.name.en).toBe(`自定 · ${getPersonaPreset('fox_gentle').title['zh-CN']}`);
  });

  it('a 25th preset is refused with the cap text; a name over 24 characters is ignored', () => {
    const presets: CustomPreset[] = Array.from({ length: 24 }, (_, i) => ({
      id: `custom.p_${i}`,
      basePresetId: 'fox_gentle',
      name: { 'zh-CN': `p${i}`, en: `p${i}` },
      catchphrase: CATCHPHRASE,
      emoticons: false,
      sliders: { sharpness: 0, liveliness: 0, verbosity: 0 },
    }));
    expect(saveCustomPreset(bundleWith({ customPresets: presets }), 'One more', 1, UiDictionary.en)).toEqual({ kind: 'refuse', error: UiDictionary.en.presetsCapHint });
    expect(saveCustomPreset(bundleWith({}), 'x'.repeat(25), 1, UiDictionary.en)).toEqual({ kind: 'ignore' });
  });

  it('a custom preset carries its base preset forward', () => {
    const preset: CustomPreset = { id: 'custom.p_a', basePresetId: 'sharp_reviewer', name: { 'zh-CN': 'A', en: 'A' }, catchphrase: CATCHPHRASE, emoticons: true, sliders: { sharpness: 0.5, liveliness: 0, verbosity: 0 } };
    const bundle = bundleWith({ customPresets: [preset], activePresetId: 'custom.p_a' });
    expect(currentSliders(bundle.overlay)).toEqual(preset.sliders);
    const outcome = saveCustomPreset(bundle, 'B', 2, UiDictionary.en);
    expect(outcome.kind === 'save' && outcome.preset.basePresetId).toBe('sharp_reviewer');
  });

  it.each([
    [{ skinToneLinkEnabled: true, activePackIds: ['pack.guochao_elegance'] }, 'qingci', 2],
    [{ skinToneLinkEnabled: true, activePackIds: [] }, 'classic', 0],
    [{ skinToneLinkEnabled: false, activePackIds: ['a', 'b'] }, 'jinli', 2],
  ] as const)('active packs %j with skin %s count %i', (overlay, skin, count) => {
    expect(activePackCount({ ...defaultCompanionOverlay(), ...overlay, activePackIds: [...overlay.activePackIds] }, skin)).toBe(count);
  });
});
