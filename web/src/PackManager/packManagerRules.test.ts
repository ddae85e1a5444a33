import { describe, expect, it } from 'vitest';
import {
  defaultCompanionOverlay,
  OVERLAY_SOURCE,
  parseCompanionOverlay,
  parseCompanionPack,
  type CompanionOverlay,
  type DialogueLine,
  type PinnedLine,
} from '../companionData';
import { UiDictionary } from '../i18n';
import {
  buildExportPack,
  checkPinnedLineText,
  exportPackText,
  filterPool,
  lineCounter,
  makePinnedLine,
  overlayCapNotices,
  packFileName,
  withPackActive,
  withPackToggled,
  withPinnedLine,
  withStarToggled,
} from './packManagerRules';

const zh = UiDictionary['zh-CN'];
const en = UiDictionary.en;

function pinned(id: string, extra: Partial<PinnedLine> = {}): PinnedLine {
  return { id, text: { 'zh-CN': `句${id}`, en: `line ${id}` }, timingGroup: 'typing_flow', emotion: 'calm', frequency: 'normal', enabled: true, ...extra };
}

function overlayWith(change: Partial<CompanionOverlay>): CompanionOverlay {
  return { ...defaultCompanionOverlay(), ...change };
}

describe('a pinned line', () => {
  it('is made from the trimmed text, its choices and the time in base 36', () => {
    const line = makePinnedLine('今天也一起加油', { timingGroup: 'late_night', emotion: 'caring', frequency: 'signature' }, 1_765_000_000_123);
    expect(line).toEqual({
      id: `user.pin_${(1_765_000_000_123).toString(36)}`,
      text: { 'zh-CN': '今天也一起加油', en: '今天也一起加油' },
      timingGroup: 'late_night',
      emotion: 'caring',
      frequency: 'signature',
      enabled: true,
    });
    // The parser reads it back unchanged.
    expect(parseCompanionOverlay(JSON.stringify(overlayWith({ pinnedLines: [line] }))).overlay.pinnedLines).toEqual([line]);
  });

  it.each([
    ['empty', '   ', 'zh-CN', zh.packManager.lineEmptyError],
    ['64 Chinese characters', '汀'.repeat(64), 'zh-CN', null],
    ['65 Chinese characters', '汀'.repeat(65), 'zh-CN', '限 64 字以内纯文本，不支持网址链接或代码标签'],
    ['140 English characters', 'a'.repeat(140), 'en', null],
    ['141 English characters', 'a'.repeat(141), 'en', 'Plain text up to 140 chars without URLs or HTML tags.'],
    ['a web address', 'see https://example.org', 'en', 'Plain text up to 140 chars without URLs or HTML tags.'],
    ['a markup tag', 'hi <b>there</b>', 'en', 'Plain text up to 140 chars without URLs or HTML tags.'],
    ['emoji count once each', '🦊'.repeat(64), 'zh-CN', null],
  ] as const)('%s', (_name, text, locale, error) => {
    const checked = checkPinnedLineText(text, locale, UiDictionary[locale]);
    expect(checked).toEqual(error === null ? { text: text.trim() } : { error });
  });

  it('the counter counts code points of the trimmed text against the language limit', () => {
    expect(lineCounter('  🦊汀禾 ', 'zh-CN')).toBe('3/64');
    expect(lineCounter('', 'en')).toBe('0/140');
  });
});

describe('overlay changes at the caps', () => {
  it('a new pinned line goes first; at 128 the add is refused instead of dropping the oldest', () => {
    const lines = Array.from({ length: 127 }, (_, i) => pinned(`user.pin_${i}`));
    const added = withPinnedLine(overlayWith({ pinnedLines: lines }), pinned('user.pin_new'))!;
    expect(added.pinnedLines.map((l) => l.id).slice(0, 2)).toEqual(['user.pin_new', 'user.pin_0']);
    expect(added.pinnedLines).toHaveLength(128);
    expect(withPinnedLine(added, pinned('user.pin_more'))).toBeNull();
  });

  it('at 24 active packs switching on another is refused; switching off and re-activating an active one still work', () => {
    const ids = Array.from({ length: 24 }, (_, i) => `pack.p${i}`);
    const full = overlayWith({ activePackIds: ids });
    expect(withPackToggled(full, 'pack.new')).toBeNull();
    expect(withPackActive(full, 'pack.new')).toBeNull();
    expect(withPackActive(full, 'pack.p3')).toBe(full);
    expect(withPackToggled(full, 'pack.p3')!.activePackIds).toHaveLength(23);
    expect(withPackToggled(overlayWith({ activePackIds: ['a'] }), 'b')!.activePackIds).toEqual(['a', 'b']);
  });

  it('star toggles on and off', () => {
    const once = withStarToggled(defaultCompanionOverlay(), 'x');
    expect(once.starredLineIds).toEqual(['x']);
    expect(withStarToggled(once, 'x').starredLineIds).toEqual([]);
  });

  it('cap reports of the overlay parser become the cap texts; other reports are left to the count', () => {
    const reports = [
      { source: OVERLAY_SOURCE, reason: 'more than 128 pinned lines; the rest are ignored' },
      { source: OVERLAY_SOURCE, reason: 'more than 24 active packs; the rest are ignored' },
      { source: OVERLAY_SOURCE, reason: 'more than 512 muted lines; the rest are ignored' },
      { source: OVERLAY_SOURCE, entryId: 'user.pin_1', reason: 'custom line contains invalid or empty text' },
      { source: 'a.pemopack.json', reason: 'more than everything' },
    ];
    expect(overlayCapNotices(reports, en)).toEqual([en.pinnedLinesCapHint, en.packsCapHint, 'more than 512 muted lines; the rest are ignored']);
  });
});

describe('the export pack', () => {
  it('carries every pinned line in order with its scenes, emotion, stored text and weight 2 or 1.4', () => {
    const overlay = overlayWith({
      pinnedLines: [
        pinned('user.pin_a', { frequency: 'signature', timingGroup: 'late_night' }),
        pinned('user.pin_b', { frequency: 'occasional', scenes: ['burst'], emotion: 'playful' }),
        pinned('', { frequency: 'normal', timingGroup: 'break_care' }),
      ],
    });
    const pack = buildExportPack(overlay);
    expect({ format: pack.format, id: pack.id, name: pack.name }).toEqual({
      format: 'pemopack-v1',
      id: 'pack.my_pemo_lines',
      name: { 'zh-CN': '我的汀禾专属词包', en: 'My Custom Pemo Tone Pack' },
    });
    expect(pack.dialogue).toEqual([
      { id: 'user.pin_a', scenes: ['night', 'longIdle'], emotions: ['calm'], text: { 'zh-CN': '句user.pin_a', en: 'line user.pin_a' }, weight: 2 },
      { id: 'user.pin_b', scenes: ['burst'], emotions: ['playful'], text: { 'zh-CN': '句user.pin_b', en: 'line user.pin_b' }, weight: 1.4 },
      { id: 'custom.line_3', scenes: ['break'], emotions: ['calm'], text: { 'zh-CN': '句', en: 'line ' }, weight: 1.4 },
    ]);
  });

  it('is written with two-space indentation and reads back as a valid pack', () => {
    const text = exportPackText(overlayWith({ pinnedLines: [pinned('user.pin_a')] }));
    expect(text.split('\n')[1]).toBe('  "format": "pemopack-v1",');
    const parsed = parseCompanionPack(text, 'my_pemo_lines.pemopack.json');
    expect(parsed.quarantined).toEqual([]);
    expect(parsed.pack!.dialogue.map((l) => l.id)).toEqual(['user.pin_a']);
  });

  it.each([
    ['pack.my_pemo_lines', 'pack.my_pemo_lines.pemopack.json'],
    ['pack.汀禾 lines/../x', 'pack.___lines_.._x.pemopack.json'],
    ['A-z_0.9', 'A-z_0.9.pemopack.json'],
  ])('pack %j is kept as %j', (id, file) => {
    expect(packFileName(id)).toBe(file);
  });
});

describe('the pool filter', () => {
  const line = (id: string, scenes: DialogueLine['scenes'], zhText: string, enText: string): DialogueLine => ({
    id, scenes, emotions: ['calm'], length: 'short', text: { 'zh-CN': zhText, en: enText }, weight: 1, cooldownMs: 0, minQuietMs: 0,
  });
  const lines = [
    line('default.arrive.1', ['arrive'], '你来啦', 'Hello Again'),
    line('user.pin_x', ['night', 'tap'], '夜深了', 'Late Coffee'),
    line('pack.coder.3', ['burst'], '写得飞快', 'Fast fingers'),
  ];

  it.each([
    ['all, no query', 'all', '', 'en', ['default.arrive.1', 'user.pin_x', 'pack.coder.3']],
    ['a group matches any of its scenes', 'typing_flow', '', 'en', ['user.pin_x', 'pack.coder.3']],
    ['late night', 'late_night', '', 'en', ['user.pin_x']],
    ['query in the UI language text, any case, trimmed', 'all', '  coFFee ', 'en', ['user.pin_x']],
    ['the other language does not match', 'all', 'coffee', 'zh-CN', []],
    ['Chinese text', 'all', '夜深', 'zh-CN', ['user.pin_x']],
    ['query in the id', 'all', 'PACK.CODER', 'en', ['pack.coder.3']],
    ['group and query together', 'arrival_leave', 'fast', 'en', []],
  ] as const)('%s', (_name, group, query, locale, ids) => {
    expect(filterPool(lines, group, query, locale).map((l) => l.id)).toEqual(ids);
  });
});
