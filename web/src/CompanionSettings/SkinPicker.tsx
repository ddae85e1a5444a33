// The character's skin, the tone link for the Guochao skins, and the pairing offer after a switch.
import { Link2 } from 'lucide-react';
import { skinOptions, type SkinId } from '../catalogues';
import { type Locale } from '../host';
import { type UiStrings } from '../i18n';

export interface SkinPickerProps {
  t: UiStrings;
  locale: Locale;
  skin: SkinId;
  linkOn: boolean;
  pairSkin: SkinId | null;
  onChoose(skin: SkinId): void;
  onToggleLink(): void;
  onPair(): void;
}

export function SkinPicker({ t, locale, skin, linkOn, pairSkin, onChoose, onToggleLink, onPair }: SkinPickerProps) {
  const card = t.companionCard;
  const paired = skinOptions.find((option) => option.id === pairSkin);
  return (
    <div className="pemo-skin-picker">
      <div className="pemo-skin-picker-head">
        <span className="pemo-sub-heading">{t.petSkinTitle}</span>
        <button type="button" className={linkOn ? 'pemo-mini-pill-btn is-active' : 'pemo-mini-pill-btn'} aria-pressed={linkOn} title={card.linkToneTip} onClick={onToggleLink}>
          <Link2 size={10} /> {card.linkToneBtn}
        </button>
      </div>
      <div className="pemo-skin-grid" role="radiogroup" aria-label={t.petSkinTitle}>
        {skinOptions.map((option) => (
          <button
            key={option.id}
            type="button"
            role="radio"
            aria-checked={option.id === skin}
            className={option.id === skin ? 'pemo-skin-card is-selected' : 'pemo-skin-card'}
            style={{ '--skin-accent': option.accent } as React.CSSProperties}
            data-skin={option.id}
            onClick={() => onChoose(option.id)}
          >
            <span className="pemo-skin-swatches">
              {option.swatches.map((colour) => (
                <span key={colour} className="pemo-swatch" style={{ background: colour }} />
              ))}
            </span>
            <span className="pemo-skin-name">{locale === 'en' ? option.labelEn : option.labelZh}</span>
          </button>
        ))}
      </div>
      {paired && (
        <div className="pemo-skin-pair-toast" role="status">
          <span>{card.pairToast(paired.labelZh, paired.labelEn)}</span>
          <button type="button" className="pemo-mini-btn is-primary" onClick={onPair}>
            {card.pairNowBtn}
          </button>
        </div>
      )}
    </div>
  );
}
