// The lines the character currently draws from: filtered by timing group and search text, each
// to star, mute, or (for the user's own) delete. Only the first rows are drawn; the heading counts
// every match.
import { useMemo } from 'react';
import { Eye, EyeOff, Star, Trash2, X } from 'lucide-react';
import { TIMING_GROUPS, type DialogueLine } from '../companionData';
import { type Locale } from '../host';
import { type UiStrings } from '../i18n';
import { filterPool, POOL_ROWS, type PoolGroup } from './packManagerRules';

export interface ActiveLinePoolProps {
  t: UiStrings;
  locale: Locale;
  lines: readonly DialogueLine[];
  pinnedIds: ReadonlySet<string>;
  starredIds: readonly string[];
  mutedCount: number;
  poolGroup: PoolGroup;
  poolQuery: string;
  onPoolGroup: (group: PoolGroup) => void;
  onPoolQuery: (query: string) => void;
  onStar: (lineId: string) => void;
  onMute: (lineId: string) => void;
  onDeletePinned: (lineId: string) => void;
  onUnmuteAll: () => void;
}

export function ActiveLinePool(props: ActiveLinePoolProps) {
  const { t, locale, lines, poolGroup, poolQuery } = props;
  const texts = t.packManager;
  const matches = useMemo(() => filterPool(lines, poolGroup, poolQuery, locale), [lines, poolGroup, poolQuery, locale]);
  const starred = useMemo(() => new Set(props.starredIds), [props.starredIds]);
  const chips: PoolGroup[] = ['all', ...TIMING_GROUPS];

  return (
    <section className="pemo-pack-section pemo-active-pool">
      <div className="pemo-pack-chip-top">
        <h3 className="pemo-pack-entry-title pemo-pool-heading">{texts.poolHeading(matches.length)}</h3>
        {props.mutedCount > 0 && (
          <button type="button" className="pemo-inline-edit-btn pemo-pool-unmute" onClick={props.onUnmuteAll}>
            <Eye size={11} /> {texts.unmuteLink(props.mutedCount)}
          </button>
        )}
      </div>
      <div className="pemo-song-search-box">
        <input className="pemo-text-input pemo-pool-search" value={poolQuery} placeholder={texts.poolPlaceholder} onChange={(event) => props.onPoolQuery(event.target.value)} />
        {poolQuery !== '' && (
          <button type="button" className="pemo-song-search-clear" aria-label={t.clearBtn} title={t.clearBtn} onClick={() => props.onPoolQuery('')}>
            <X size={11} />
          </button>
        )}
      </div>
      <div className="pemo-song-cat-row">
        {chips.map((group) => (
          <button
            type="button"
            key={group}
            className={group === poolGroup ? 'pemo-mini-pill-btn pemo-pool-chip is-active' : 'pemo-mini-pill-btn pemo-pool-chip'}
            aria-pressed={group === poolGroup}
            onClick={() => props.onPoolGroup(group)}
          >
            {group === 'all' ? texts.allChip : texts.timingGroups[group]}
          </button>
        ))}
      </div>
      <ul className="pemo-dialogue-pool-list">
        {matches.slice(0, POOL_ROWS).map((line) => {
          const pinned = props.pinnedIds.has(line.id);
          return (
            <li key={line.id} className="pemo-dialogue-pool-row" data-line-id={line.id}>
              <span className="pemo-dialogue-pool-copy">
                {pinned && <span className="pemo-pin-tag">{texts.mineTag}</span>}
                <span className="pemo-dialogue-pool-text">{line.text[locale]}</span>
              </span>
              <span className="pemo-dialogue-pool-actions">
                <button type="button" className={starred.has(line.id) ? 'pemo-line-icon-btn pemo-line-star is-starred' : 'pemo-line-icon-btn pemo-line-star'} title={texts.starTip} aria-label={texts.starTip} aria-pressed={starred.has(line.id)} onClick={() => props.onStar(line.id)}>
                  <Star size={12} fill={starred.has(line.id) ? 'currentColor' : 'none'} />
                </button>
                {pinned ? (
                  <button type="button" className="pemo-line-icon-btn pemo-line-delete is-danger" title={t.deleteRoleBtn} aria-label={t.deleteRoleBtn} onClick={() => props.onDeletePinned(line.id)}>
                    <Trash2 size={12} />
                  </button>
                ) : (
                  <button type="button" className="pemo-line-icon-btn pemo-line-mute" title={texts.muteTip} aria-label={texts.muteTip} onClick={() => props.onMute(line.id)}>
                    <EyeOff size={12} />
                  </button>
                )}
              </span>
            </li>
          );
        })}
      </ul>
    </section>
  );
}
