// The way into the tone pack and pinned line manager, with what is switched on.
import type { UiStrings } from '../i18n';

export function PackEntryBar({ t, activePacks, pinnedLines, onOpen }: { t: UiStrings; activePacks: number; pinnedLines: number; onOpen(): void }) {
  return (
    <button type="button" className="pemo-pack-entry-bar" onClick={onOpen}>
      <span className="pemo-pack-entry-copy">
        <span className="pemo-pack-entry-title">{t.companionCard.packEntryTitle}</span>
        <span className="pemo-helper-note">{t.companionCard.packEntryNote(activePacks, pinnedLines)}</span>
      </span>
    </button>
  );
}
