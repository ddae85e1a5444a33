// The dialogue packs the user can switch on: the built-in ones, then the imported ones, which can
// also be removed.
import { Trash2 } from 'lucide-react';
import { builtinDialoguePacks, type DialoguePack } from '../companionData';
import { type Locale } from '../host';
import { type UiStrings } from '../i18n';
import { PackCard } from './PackCard';

export interface PackGridProps {
  t: UiStrings;
  locale: Locale;
  activePackIds: readonly string[];
  externalPacks: readonly DialoguePack[];
  onToggle: (packId: string) => void;
  onRemove: (pack: DialoguePack) => void;
}

export function PackGrid({ t, locale, activePackIds, externalPacks, onToggle, onRemove }: PackGridProps) {
  const texts = t.packManager;
  return (
    <section className="pemo-pack-section">
      <h3 className="pemo-pack-entry-title">{texts.packsHeading}</h3>
      <p className="pemo-helper-note">{texts.packsNote}</p>
      <div className="pemo-pack-grid">
        {builtinDialoguePacks.map((pack) => (
          <PackCard key={pack.id} locale={locale} pack={pack} active={activePackIds.includes(pack.id)} external={false} onToggle={() => onToggle(pack.id)} />
        ))}
        {externalPacks.map((pack) => (
          <PackCard key={pack.id} locale={locale} pack={pack} active={activePackIds.includes(pack.id)} external onToggle={() => onToggle(pack.id)}>
            <button type="button" className="pemo-icon-mini-danger pemo-pack-remove" title={texts.removePackTip} aria-label={texts.removePackTip} onClick={() => onRemove(pack)}>
              <Trash2 size={12} />
            </button>
          </PackCard>
        ))}
      </div>
    </section>
  );
}
