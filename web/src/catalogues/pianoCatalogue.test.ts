import { describe, expect, it } from 'vitest';
import { findPianoPiece, isPianoPieceId, pianoPieces, pianoPieceTitle, searchPianoPieces } from './pianoCatalogue';

const ids = (query: string, category?: Parameters<typeof searchPianoPieces>[1]) => searchPianoPieces(query, category).map((p) => p.id);

describe('piano catalogue', () => {
  it('holds the 17 pieces in the back end order, each with six preview notes', () => {
    expect(pianoPieces).toHaveLength(17);
    expect(pianoPieces[0].id).toBe('fur_elise');
    expect(pianoPieces[16].id).toBe('twinkle_variations');
    expect(pianoPieces.every((p) => p.previewMidi.length === 6)).toBe(true);
    expect(pianoPieces.flatMap((p) => p.searchTokens).every((t) => t === t.toLowerCase())).toBe(true);
  });

  it.each([
    ['fur_elise', true],
    ['auto_cycle', true],
    ['twinkle_variations', true],
    ['Fur_Elise', false],
    ['', false],
    [null, false],
    [3, false],
  ])('isPianoPieceId(%j) is %s', (value, valid) => {
    expect(isPianoPieceId(value)).toBe(valid);
  });

  it('finds pieces but not the auto cycle', () => {
    expect(findPianoPiece('swan_lake')?.composerEn).toBe('Tchaikovsky');
    expect(findPianoPiece('auto_cycle')).toBeUndefined();
    expect(findPianoPiece(undefined)).toBeUndefined();
  });

  it.each([
    [undefined, 'en', 'Für Elise'],
    ['', 'zh-CN', '致爱丽丝'],
    ['auto_cycle', 'en', 'Auto Cycle (17)'],
    ['auto_cycle', 'zh-CN', '全曲轮换 (17首)'],
    ['auto_cycle', 'EN', '全曲轮换 (17首)'],
    ['clair_de_lune', 'zh-CN', '月光 (印象派)'],
    ['no_such_piece', 'en', 'Für Elise'],
  ])('pianoPieceTitle(%j, %s) is %s', (id, locale, title) => {
    expect(pianoPieceTitle(id, locale)).toBe(title);
  });
});

describe('searchPianoPieces', () => {
  it.each([
    ['', 'serene', ['moonlight', 'clair_de_lune', 'chopin_nocturne', 'gymnopedie_no1', 'traumerei']],
    ['kn', 'all', ['canon_in_d']],
    ['beethoven', 'all', ['fur_elise', 'moonlight', 'ode_to_joy']],
    ['  BEETHOVEN  ', 'all', ['fur_elise', 'moonlight', 'ode_to_joy']],
    ['bach xyz', 'all', []],
    ['beethoven', 'joyful', ['ode_to_joy']],
    ['月光', 'all', ['clair_de_lune', 'moonlight']],
    // "romantic" is only a tag: it filters but does not raise the score.
    ['romantic', 'all', ['liebestraum']],
    ['liszt romantic', 'all', ['liebestraum']],
    ['yg', 'all', ['moonlight', 'clair_de_lune']],
  ] as const)('%j in %s', (query, category, expected) => {
    expect(ids(query, category)).toEqual(expected);
  });

  it('ranks exact matches first, then prefixes, equal scores in catalogue order', () => {
    expect(ids('chopin')).toEqual(['chopin_nocturne']);
    expect(searchPianoPieces('mo').map((p) => p.id).slice(0, 3)).toEqual(['turkish_march', 'moonlight', 'twinkle_variations']);
    expect(ids('')).toHaveLength(17);
  });
});
