// One dialogue pack as a toggle card: its name, a count of its lines and its description.
import type { ReactNode } from 'react';
import type { DialoguePack } from '../companionData';
import type { Locale } from '../host';

export interface PackCardProps {
  locale: Locale;
  pack: Pick<DialoguePack, 'id' | 'name' | 'description' | 'dialogue'>;
  active: boolean;
  external: boolean;
  onToggle: () => void;
  children?: ReactNode;
}

export function PackCard({ locale, pack, active, external, onToggle, children }: PackCardProps) {
  const classes = ['pemo-pack-chip-card', active ? 'is-active is-on' : 'is-off', external ? 'is-external' : ''].filter(Boolean).join(' ');
  const description = pack.description?.[locale];
  return (
    <div className={classes} data-pack-id={pack.id}>
      <div className="pemo-pack-chip-top">
        <button type="button" className="pemo-pack-toggle" aria-pressed={active} onClick={onToggle}>
          <span className="pemo-pack-chip-title">{pack.name[locale]}</span>{' '}
          <span className="pemo-pack-count-pill">
            {active ? '✓ ' : '+ '}
            {pack.dialogue.length}
          </span>
        </button>
        {children}
      </div>
      {description && <span className="pemo-pack-chip-desc">{description}</span>}
    </div>
  );
}
