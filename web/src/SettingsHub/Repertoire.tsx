// The piano repertoire: what plays now, search, categories and the list of pieces.
import { useRef, type KeyboardEvent, type RefObject } from 'react';
import { Check, Play, Search, Shuffle } from 'lucide-react';
import {
  AUTO_CYCLE_PIECE,
  findPianoPiece,
  pianoPieces,
  pianoPieceTitle,
  searchPianoPieces,
} from '../catalogues';
import { type Locale } from '../host';
import { type UiStrings } from '../i18n';
import type { SongCategory } from './useSettingsHub';

const CATEGORIES: ReadonlyArray<[SongCategory, string, keyof UiStrings]> = [
  ['all', '', 'sfxCatAll'],
  ['lively', '⚡ ', 'sfxCatLively'],
  ['serene', '🌙 ', 'sfxCatSerene'],
  ['lyrical', '🌸 ', 'sfxCatLyrical'],
  ['joyful', '☀️ ', 'sfxCatJoyful'],
];

export interface RepertoireProps {
  t: UiStrings;
  locale: Locale;
  piece: string;
  query: string;
  category: SongCategory;
  // The panel focuses the search field when it opens the sound tab from its tone chip.
  searchRef?: RefObject<HTMLInputElement>;
  onQuery(query: string): void;
  onCategory(category: SongCategory): void;
  onChoose(piece: string): void;
  onToggleAutoCycle(): void;
  onAudition(): void;
}

function nowPlayingText(t: UiStrings, locale: Locale, piece: string): string {
  if (piece === AUTO_CYCLE_PIECE) return t.sfxAutoCycleActiveDesc;
  const known = findPianoPiece(piece);
  if (!known) return pianoPieceTitle(piece, locale);
  return locale === 'en' ? `${known.titleEn} · ${known.composerEn}` : `${known.titleZh} · ${known.composerZh}`;
}

export function Repertoire(props: RepertoireProps) {
  const { t, locale, piece, query, category } = props;
  const ownField = useRef<HTMLInputElement>(null);
  const field = props.searchRef ?? ownField;
  const results = searchPianoPieces(query, category);
  const en = locale === 'en';

  const onKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== 'Enter' || results.length === 0) return;
    event.preventDefault();
    props.onChoose(results[0].id);
  };

  return (
    <div className="pemo-repertoire-panel">
      <div className="pemo-now-playing-bar">
        <span className="pemo-now-playing-info">
          <span className="pemo-now-playing-dot" />
          <span className="pemo-now-playing-text">{nowPlayingText(t, locale, piece)}</span>
        </span>
        <span className="pemo-now-playing-actions">
          <button type="button" className="pemo-mini-pill-btn" onClick={props.onAudition}>
            <Play size={10} /> {t.sfxAuditionBtn}
          </button>
          <button type="button" className={piece === AUTO_CYCLE_PIECE ? 'pemo-mini-pill-btn is-active' : 'pemo-mini-pill-btn'} onClick={props.onToggleAutoCycle}>
            <Shuffle size={10} /> {t.sfxAutoCycleShort}
          </button>
        </span>
      </div>
      <div className="pemo-song-search-box">
        <Search size={11} className="pemo-song-search-icon" />
        <input ref={field} className="pemo-song-search-input" value={query} placeholder={t.sfxSearchPlaceholder} onChange={(e) => props.onQuery(e.target.value)} onKeyDown={onKey} />
        {query ? (
          <button
            type="button"
            className="pemo-song-search-clear"
            aria-label={t.clearBtn}
            onClick={() => {
              props.onQuery('');
              field.current?.focus();
            }}
          >
            ×
          </button>
        ) : (
          <span className="pemo-song-count-badge">
            {results.length}/{pianoPieces.length}
          </span>
        )}
      </div>
      <div className="pemo-song-cat-row">
        {CATEGORIES.map(([id, emoji, key]) => (
          <button key={id} type="button" className={id === category ? 'pemo-song-cat-chip is-active' : 'pemo-song-cat-chip'} onClick={() => props.onCategory(id)}>
            {emoji}
            {t[key] as string}
          </button>
        ))}
      </div>
      {results.length === 0 ? (
        <p className="pemo-song-empty">
          {t.sfxEmptySearchHint}{' '}
          <button
            type="button"
            className="pemo-text-link"
            onClick={() => {
              props.onQuery('');
              props.onCategory('all');
            }}
          >
            {t.sfxResetFilterBtn}
          </button>
        </p>
      ) : (
        <div className="pemo-song-list" role="listbox" aria-label={t.sfxPianoPieceLabel}>
          {results.map((p) => {
            const selected = p.id === piece;
            return (
              <div key={p.id} role="option" aria-selected={selected} tabIndex={0} className={selected ? 'pemo-song-row is-selected' : 'pemo-song-row'} data-piece={p.id}
                onClick={() => props.onChoose(p.id)}
                onKeyDown={(e) => {
                  if (e.key === 'Enter' || e.key === ' ') {
                    e.preventDefault();
                    props.onChoose(p.id);
                  }
                }}
              >
                <span className="pemo-song-row-main">
                  <span className="pemo-song-title">{en ? p.titleEn : p.titleZh}</span>
                  <span className="pemo-song-composer">{en ? p.composerEn : p.composerZh}</span>
                </span>
                <span className="pemo-song-row-meta">
                  <span className="pemo-song-tag">{en ? p.tagEn : p.tagZh}</span>
                  {selected ? <Check size={11} /> : <Play size={10} className="pemo-song-hover-play" />}
                </span>
              </div>
            );
          })}
        </div>
      )}
    </div>
  );
}
