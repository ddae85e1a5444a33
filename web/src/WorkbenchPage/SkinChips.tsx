// One chip per character skin; a click stores and announces the choice, so an open pet page follows.
import { skinOptions, type SkinId } from '../catalogues';
import { type Locale } from '../host';
import { skinChipStyle, skinRowStyle, swatchStyle } from './workbenchLook';

export interface SkinChipsProps {
  title: string;
  locale: Locale;
  skin: SkinId;
  onChoose: (skin: SkinId) => void;
}

export function SkinChips({ title, locale, skin, onChoose }: SkinChipsProps) {
  return (
    <div style={skinRowStyle}>
      <span>{title}</span>
      {skinOptions.map((option) => (
        <button
          key={option.id}
          type="button"
          data-skin-chip={option.id}
          aria-pressed={option.id === skin}
          style={skinChipStyle(option.id === skin, option.accent)}
          onClick={() => onChoose(option.id)}
        >
          {option.swatches.map((colour) => (
            <span key={colour} style={swatchStyle(colour)} aria-hidden />
          ))}
          {locale === 'en' ? option.labelEn : option.labelZh}
        </button>
      ))}
    </div>
  );
}
