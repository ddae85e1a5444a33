import { describe, expect, it } from 'vitest';
import { defaultCompanionOverlay, normaliseBilingualText, normaliseSliders, parseCompanionOverlay } from './companionOverlay';

const parse = (file: unknown) => parseCompanionOverlay(typeof file === 'string' ? file : JSON.stringify(file));
const overlayOf = (file: unknown) => parse(file).overlay;
const source = 'companion.custom.json';

describe('parseCompanionOverlay', () => {
  it.each([[undefined], [null], [''], ['  \n ']])('reads %j as the default overlay without a report', (text) => {
    expect(parseCompanionOverlay(text as string)).toEqual({ overlay: defaultCompanionOverlay(), quarantined: [] });
  });

  it.each([
    ['[]', 'root must be an object'],
    ['"text"', 'root must be an object'],
    ['{"version":', 'invalid JSON syntax'],
  ])('reads %s as the default overlay with %s', (text, reason) => {
    expect(parseCompanionOverlay(text)).toEqual({ overlay: defaultCompanionOverlay(), quarantined: [{ source, reason }] });
  });

  it('writes its keys in the documented order and always says version 2', () => {
    const overlay = overlayOf({ overrides: { emoticons: true }, version: 1, zzz: 1, activePresetId: 'owl' });
    expect(Object.keys(overlay)).toEqual([
      'version', 'activePresetId', 'tempoMode', 'muteUntilMs', 'skinToneLinkEnabled', 'activePackIds',
      'customPresets', 'pinnedLines', 'mutedLineIds', 'starredLineIds', 'overrides',
    ]);
    expect(overlay.version).toBe(2);
  });

  it.each<[Record<string, unknown>, Record<string, unknown>]>([
    [{ activePresetId: '  sharp_reviewer ' }, { activePresetId: 'sharp_reviewer' }],
    [{ activePresetId: 'x'.repeat(65) }, { activePresetId: 'fox_gentle' }],
    [{ activePresetId: '   ' }, { activePresetId: '' }],
    [{ tempoMode: 'Lively' }, { tempoMode: 'balanced' }],
    [{ tempoMode: 'silent' }, { tempoMode: 'silent' }],
    [{ muteUntilMs: '1700000000000' }, { muteUntilMs: null }],
    [{ muteUntilMs: 1_700_000_000_000 }, { muteUntilMs: 1_700_000_000_000 }],
    [{ skinToneLinkEnabled: 'false' }, { skinToneLinkEnabled: true }],
    [{ skinToneLinkEnabled: false }, { skinToneLinkEnabled: false }],
  ])('%j reads as %j', (file, expected) => {
    expect(overlayOf(file)).toMatchObject(expected);
  });

  it('keeps distinct valid pack ids up to 24 and says when more were given', () => {
    const ids = Array.from({ length: 30 }, (_, i) => `pack.p${i}`);
    expect(parse({ activePackIds: ids })).toMatchObject({
      overlay: { activePackIds: ids.slice(0, 24) },
      quarantined: [{ source, reason: 'more than 24 active packs; the rest are ignored' }],
    });
    const repeated = [...ids.slice(0, 20), ...ids.slice(0, 10), 'has space', 5];
    expect(parse({ activePackIds: repeated })).toEqual({ overlay: expect.objectContaining({ activePackIds: ids.slice(0, 20) }), quarantined: [] });
  });

  it('keeps 512 distinct muted ids of 600, drops one of 65 characters', () => {
    const ids = Array.from({ length: 600 }, (_, i) => `line.m${i}`);
    const result = parse({ mutedLineIds: ['x'.repeat(65), ...ids], starredLineIds: ['a', 'a'] });
    expect(result.overlay.mutedLineIds).toEqual(ids.slice(0, 512));
    expect(result.overlay.starredLineIds).toEqual(['a']);
    expect(result.quarantined).toEqual([{ source, reason: 'more than 512 muted lines; the rest are ignored' }]);
  });

  it('builds custom presets on a built-in base', () => {
    const presets = overlayOf({
      customPresets: [
        { id: 'mine', basePresetId: 'sharp_reviewer', name: '小刀', sliders: { sharpness: 3, liveliness: 'x' } },
        7,
        { id: 'ok.two', basePresetId: 'nobody' },
        { basePresetId: 'energetic_junior', emoticons: false },
      ],
    }).customPresets;
    expect(presets).toEqual([
      {
        id: 'mine', basePresetId: 'sharp_reviewer', name: { 'zh-CN': '小刀', en: '小刀' },
        catchphrase: { 'zh-CN': '先把目标讲人话。', en: 'State the real goal first.' }, emoticons: false,
        sliders: { sharpness: 1, liveliness: 0.1, verbosity: -0.15 },
      },
      expect.objectContaining({ id: 'ok.two', basePresetId: 'fox_gentle', name: { 'zh-CN': '汀禾', en: 'Pemo' } }),
      expect.objectContaining({ id: 'custom.preset_4', basePresetId: 'energetic_junior', emoticons: false }),
    ]);
  });

  it('reports custom presets past 24', () => {
    const result = parse({ customPresets: Array.from({ length: 26 }, (_, i) => ({ id: `c${i}` })) });
    expect(result.overlay.customPresets).toHaveLength(24);
    expect(result.quarantined).toEqual([{ source, reason: 'more than 24 custom presets; the rest are ignored' }]);
  });

  it('reads pinned lines, reporting one with a URL and reading on', () => {
    const result = parse({
      pinnedLines: [
        { id: 'pin.bad', text: 'see https://example.org' },
        { text: { en: 'Hello there' }, emotion: 'angry', frequency: 'rare', scenes: ['tap', 'nap', 'tap'], timingGroup: 'late_night' },
        'skip me',
      ],
    });
    expect(result.quarantined).toEqual([{ source, entryId: 'pin.bad', reason: 'custom line contains invalid or empty text' }]);
    expect(result.overlay.pinnedLines).toEqual([
      {
        id: 'user.pin_2', text: { 'zh-CN': 'Hello there', en: 'Hello there' }, timingGroup: 'late_night',
        scenes: ['tap'], emotion: 'calm', frequency: 'normal', enabled: true,
      },
    ]);
    const many = parse({ pinnedLines: Array.from({ length: 130 }, (_, i) => ({ text: `line ${i}` })) });
    expect(many.overlay.pinnedLines).toHaveLength(128);
    expect(many.quarantined).toEqual([{ source, reason: 'more than 128 pinned lines; the rest are ignored' }]);
  });

  it.each<[unknown, unknown]>([
    [{}, undefined],
    [{ emoticons: false }, { emoticons: false }],
    [{ name: '', catchphrase: false }, undefined],
    [{ name: '<b>x</b>' }, undefined],
    [{ sliders: 5 }, { sliders: { sharpness: 0.7, liveliness: 0.1, verbosity: -0.15 } }],
  ])('overrides %j read as %j (sliders measured against the active base)', (overrides, expected) => {
    const overlay = overlayOf({ activePresetId: 'mine', customPresets: [{ id: 'mine', basePresetId: 'sharp_reviewer' }], overrides });
    expect(overlay.overrides).toEqual(expected);
    if (expected === undefined) expect(overlay).not.toHaveProperty('overrides');
  });

  it('accepts a file the back end wrote: pretty, sorted keys, an unknown key', () => {
    const backEnd = JSON.stringify(
      { activePresetId: 'minimal_hacker', customPresets: [], legacyKey: 1, muteUntilMs: 1_800_000_000_000, tempoMode: 'silent', version: 2 },
      null,
      2,
    );
    expect(parseCompanionOverlay(backEnd)).toEqual({
      overlay: { ...defaultCompanionOverlay(), activePresetId: 'minimal_hacker', tempoMode: 'silent', muteUntilMs: 1_800_000_000_000 },
      quarantined: [],
    });
  });
});

describe('normalisers', () => {
  it.each<[unknown, unknown]>([
    ['  hi  ', { 'zh-CN': 'hi', en: 'hi' }],
    [{ 'zh-CN': '你好', en: '' }, { 'zh-CN': '你好', en: '你好' }],
    [{ 'zh-CN': 1, en: 2 }, undefined],
    ['a\tb', undefined],
    ['www.fox', undefined],
    [42, undefined],
  ])('normaliseBilingualText(%j) → %j', (value, expected) => {
    expect(normaliseBilingualText(value)).toEqual(expected);
  });

  it('cuts the two sides independently by code points', () => {
    const long = 'x'.repeat(200);
    expect(normaliseBilingualText(long)).toEqual({ 'zh-CN': 'x'.repeat(160), en: long });
    expect(normaliseBilingualText('🦊'.repeat(50), 48, 64)?.['zh-CN']).toBe('🦊'.repeat(48));
  });

  it('clamps sliders and falls back member by member', () => {
    const defaults = { sharpness: 0.2, liveliness: 0.3, verbosity: 0.4 };
    expect(normaliseSliders({ sharpness: -5, liveliness: Number.NaN }, defaults)).toEqual({ sharpness: -1, liveliness: 0.3, verbosity: 0.4 });
    const copy = normaliseSliders(null, defaults);
    expect(copy).toEqual(defaults);
    expect(copy).not.toBe(defaults);
  });
});
