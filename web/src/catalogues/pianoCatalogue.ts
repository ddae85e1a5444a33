// The pieces the back end can play note by note as the user types, in the back end's own order
// of piece ids, with what the sound settings show and search.
import pieceData from './pianoPieces.json';

export type PianoCategory = 'lively' | 'serene' | 'lyrical' | 'joyful';

export interface PianoPiece {
  id: string;
  titleZh: string;
  titleEn: string;
  composerZh: string;
  composerEn: string;
  category: PianoCategory;
  tagZh: string;
  tagEn: string;
  previewMidi: readonly number[];
  searchTokens: readonly string[];
}

export const AUTO_CYCLE_PIECE = 'auto_cycle';

export const pianoPieces: readonly PianoPiece[] = pieceData as PianoPiece[];

export function isPianoPieceId(value: unknown): value is string {
  return typeof value === 'string' && (value === AUTO_CYCLE_PIECE || pianoPieces.some((p) => p.id === value));
}

export function findPianoPiece(id: unknown): PianoPiece | undefined {
  return pianoPieces.find((p) => p.id === id);
}

export function pianoPieceTitle(id: string | null | undefined, locale: string): string {
  if (id === AUTO_CYCLE_PIECE) return locale === 'en' ? 'Auto Cycle (17)' : '全曲轮换 (17首)';
  const piece = findPianoPiece(id || 'fur_elise') ?? pianoPieces[0];
  return locale === 'en' ? piece.titleEn : piece.titleZh;
}

// Titles and composers, lower-cased, with the search tokens: what a term is scored against.
function scoredTexts(piece: PianoPiece): string[] {
  return [...piece.searchTokens, ...[piece.titleZh, piece.titleEn, piece.composerZh, piece.composerEn].map((t) => t.toLowerCase())];
}

function matchesEveryTerm(piece: PianoPiece, terms: string[]): boolean {
  const texts = [...scoredTexts(piece), piece.tagZh.toLowerCase(), piece.tagEn.toLowerCase()];
  return terms.every((term) => texts.some((text) => text.includes(term)));
}

function scoreOf(piece: PianoPiece, terms: string[]): number {
  const texts = scoredTexts(piece);
  return terms.reduce((sum, term) => {
    if (texts.includes(term)) return sum + 100;
    if (texts.some((text) => text.startsWith(term))) return sum + 60;
    return sum + 20;
  }, 0);
}

export function searchPianoPieces(query: string, category: PianoCategory | 'all' = 'all'): PianoPiece[] {
  const normalised = query.trim().toLowerCase().replace(/\s+/g, ' ');
  const terms = normalised ? normalised.split(' ') : [];
  const kept = pianoPieces.filter((p) => (category === 'all' || p.category === category) && matchesEveryTerm(p, terms));
  if (terms.length === 0) return kept;
  return kept
    .map((piece, order) => ({ piece, order, score: scoreOf(piece, terms) }))
    .sort((a, b) => b.score - a.score || a.order - b.order)
    .map((entry) => entry.piece);
}
