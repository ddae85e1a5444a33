import { describe, expect, it } from 'vitest';
import { checkPackFileSize, isHourInRange, matchesWhen, parseCompanionPack } from './dialoguePackFormat';
import { exceedsUtf8Bytes } from './companionProfile';

const header = { format: 'pemopack-v1', id: 'pack.x' };
const entry = (extra: Record<string, unknown> = {}) => ({ scenes: ['tap'], emotions: ['calm'], text: 'hello', ...extra });
const parse = (file: unknown) => parseCompanionPack(typeof file === 'string' ? file : JSON.stringify(file), 'x.pemopack.json');
const firstLine = (extra: Record<string, unknown>) => parse({ ...header, dialogue: [entry(extra)] }).pack?.dialogue[0];

describe('parseCompanionPack', () => {
  it('refuses a file over 64 KiB of UTF-8, counting bytes', () => {
    const base = JSON.stringify({ ...header, dialogue: [], pad: '' });
    const padded = (bytes: number) => base.replace('"pad":""', `"pad":"${'x'.repeat(bytes - base.length)}"`);
    expect(parse(padded(65_536)).pack).not.toBeNull();
    expect(parse(padded(65_537))).toEqual({ pack: null, quarantined: [{ source: 'x.pemopack.json', reason: 'exceeds 64 KiB pack limit' }] });
    expect(parse(`"${'汀'.repeat(21_846)}"`).quarantined[0].reason).toBe('exceeds 64 KiB pack limit');
    expect(parseCompanionPack(null, 's').quarantined[0].reason).toBe('exceeds 64 KiB pack limit');
    expect(checkPackFileSize({ size: 65_536 })).toBeNull();
    expect(checkPackFileSize({ size: 65_537 })).toBe('exceeds 64 KiB pack limit');
  });

  it.each<[string, unknown, string]>([
    ['not JSON', '{"format":', 'invalid JSON syntax'],
    ['an array', '[]', 'missing format="pemopack-v1" or valid pack id'],
    ['another format', { ...header, format: 'pemopack-v2', dialogue: [] }, 'missing format="pemopack-v1" or valid pack id'],
    ['a bad id', { ...header, id: 'pack..x', dialogue: [] }, 'missing format="pemopack-v1" or valid pack id'],
    ['no dialogue', header, 'dialogue must be an array'],
    ['dialogue of another kind', { ...header, dialogue: {} }, 'dialogue must be an array'],
  ])('refuses %s with one report', (_name, file, reason) => {
    expect(parse(file)).toEqual({ pack: null, quarantined: [{ source: 'x.pemopack.json', reason }] });
  });

  it('accepts a pack id over 64 characters', () => {
    expect(parse({ ...header, id: `p${'a'.repeat(80)}`, dialogue: [] }).pack?.id).toHaveLength(81);
  });

  it('reads at most 256 entries, reporting none past them', () => {
    const result = parse({ ...header, dialogue: Array.from({ length: 300 }, (_, i) => (i < 256 ? entry() : 5)) });
    expect(result.pack?.dialogue).toHaveLength(256);
    expect(result.quarantined).toEqual([]);
  });

  it('keeps the usable entries and reports each broken one', () => {
    const result = parse({ ...header, dialogue: [7, entry({ scenes: ['Tap'] }), entry({ text: '  ' }), entry({ emotions: [] })] });
    expect(result.pack?.dialogue).toEqual([]);
    expect(result.quarantined).toEqual([
      { source: 'x.pemopack.json', entryId: '#0', reason: 'entry is not an object' },
      { source: 'x.pemopack.json', entryId: 'pack.x.line_2', reason: 'missing valid scenes or emotions' },
      { source: 'x.pemopack.json', entryId: 'pack.x.line_3', reason: 'empty text' },
      { source: 'x.pemopack.json', entryId: 'pack.x.line_4', reason: 'missing valid scenes or emotions' },
    ]);
  });

  it('fills a line with its defaults and keeps keys in order', () => {
    const result = parse({ ...header, dialogue: [entry({ scenes: ['tap', 'Tap', 'tap'], text: '  hello  ', length: 'huge' })] });
    expect(result.pack).toEqual({
      format: 'pemopack-v1', id: 'pack.x', name: { 'zh-CN': 'pack.x', en: 'pack.x' }, builtin: false,
      dialogue: [{ id: 'pack.x.line_1', scenes: ['tap'], emotions: ['calm'], text: 'hello', weight: 1.3, cooldownMs: 600_000, minQuietMs: 0 }],
    });
    expect(Object.keys(firstLine({ id: 'my.line', length: 'short', when: { weekdays: [1] } })!)).toEqual([
      'id', 'scenes', 'emotions', 'length', 'text', 'weight', 'cooldownMs', 'minQuietMs', 'when',
    ]);
  });

  it.each<[Record<string, unknown>, Record<string, unknown>]>([
    [{ weight: 0 }, { weight: 1.3 }],
    [{ weight: -2 }, { weight: 1.3 }],
    [{ weight: 1000 }, { weight: 100 }],
    [{ weight: 0.01 }, { weight: 0.05 }],
    [{ cooldownMs: 1.5 }, { cooldownMs: 600_000 }],
    [{ cooldownMs: 9e9 }, { cooldownMs: 604_800_000 }],
    [{ minQuietMs: 99_999_999 }, { minQuietMs: 99_999_999 }],
    [{ text: { 'zh-CN': '', en: 'Hi' } }, { text: { en: 'Hi' } }],
    [{ text: { 'zh-CN': ' 你好 ', en: 3, fr: 'salut' } }, { text: { 'zh-CN': '你好' } }],
    [{ when: { solarTerms: ['lichun', 'spring', 'lichun'], weekdays: [1, 1.5, 1] } }, { when: { solarTerms: ['lichun', 'lichun'], weekdays: [1, 1] } }],
    [{ id: 'x'.repeat(65) }, { id: 'pack.x.line_1' }],
  ])('entry %j reads as %j', (extra, expected) => {
    expect(firstLine(extra)).toMatchObject(expected);
  });

  it.each([{ weekdays: [7] }, { hourRange: ['8', '9'] }, { hourRange: [1, 2, 3] }, {}])('drops the condition %j whole', (when) => {
    expect(firstLine({ when })).not.toHaveProperty('when');
  });

  it('builds names, description and author as documented', () => {
    const long = 'n'.repeat(70);
    expect(parse({ ...header, name: { en: 'Only English' }, dialogue: [] }).pack?.name).toEqual({ 'zh-CN': 'Only English', en: 'Only English' });
    expect(parse({ ...header, name: { 'zh-CN': long, en: long }, dialogue: [] }).pack?.name).toEqual({ 'zh-CN': long.slice(0, 48), en: long.slice(0, 64) });
    expect(parse({ ...header, name: ` ${long} `, dialogue: [] }).pack?.name).toEqual({ 'zh-CN': long.slice(0, 48), en: long.slice(0, 48) });
    expect(parse({ ...header, name: 42, dialogue: [] }).pack?.name).toEqual({ 'zh-CN': 'pack.x', en: 'pack.x' });
    // A cut never leaves half of a surrogate pair.
    expect(parse({ ...header, name: `${'a'.repeat(47)}🦊`, dialogue: [] }).pack?.name['zh-CN']).toBe('a'.repeat(47));
    const described = parse({ ...header, description: { 'zh-CN': '', en: 'E'.repeat(300) }, author: 'A'.repeat(70), dialogue: [] }).pack;
    expect(described?.description).toEqual({ 'zh-CN': '', en: 'E'.repeat(240) });
    expect(described?.author).toBe('A'.repeat(64));
    expect(parse({ ...header, description: { en: 'Only' }, dialogue: [] }).pack?.description).toEqual({ 'zh-CN': 'Only', en: 'Only' });
    expect(parse({ ...header, description: 'plain', dialogue: [] }).pack).not.toHaveProperty('description');
  });
});

describe('conditions', () => {
  it.each<[number, [number, number], boolean]>([
    [17, [17, 24], true], [23, [17, 24], true], [16, [17, 24], false],
    [22, [22, 6], true], [5, [22, 6], true], [6, [22, 6], false],
    [13, [6, 6], true], [24, [6, 6], false], [-1, [6, 6], false], [Number.NaN, [0, 24], false], [3, [Infinity, 4], false],
  ])('hour %s in %j: %s', (hour, range, expected) => {
    expect(isHourInRange(hour, range)).toBe(expected);
  });

  it('holds on a Friday at 16:30 for [16, 23] and not for [15, 16]', () => {
    const friday = new Date(2026, 11, 18, 16, 30);
    expect(friday.getDay()).toBe(5);
    expect(matchesWhen({ weekdays: [5], hourRange: [16, 23] }, friday)).toBe(true);
    expect(matchesWhen({ weekdays: [5], hourRange: [15, 16] }, friday)).toBe(false);
    expect(matchesWhen({ weekdays: [4] }, friday)).toBe(false);
    expect(matchesWhen(undefined, friday)).toBe(true);
  });
});

describe('exceedsUtf8Bytes', () => {
  it('counts UTF-8 bytes at the limit, pairs whole and a lone surrogate as three bytes', () => {
    const cases: Array<[string, number, boolean]> = [
      ['a'.repeat(10), 10, false],
      ['a'.repeat(11), 10, true],
      ['中'.repeat(4), 12, false],
      ['中'.repeat(4) + 'a', 12, true],
      ['a'.repeat(8) + '🦊', 12, false],
      ['a'.repeat(9) + '🦊', 12, true],
      ['a'.repeat(9) + '\ud83e', 12, false],
      ['a'.repeat(10) + '\ud83e', 12, true],
      ['é'.repeat(6), 12, false],
      ['', 0, false],
    ];
    for (const [text, limit, over] of cases) expect(exceedsUtf8Bytes(text, limit), `${text.length} units, limit ${limit}`).toBe(over);
  });
});
