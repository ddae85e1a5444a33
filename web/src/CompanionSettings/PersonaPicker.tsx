// The six built-in personas and the user's own, with the fine-tuning toggle.
import { SlidersVertical, Trash2 } from 'lucide-react';
import { personaPresets, type CompanionOverlay } from '../companionData';
import { type Locale } from '../host';
import { type UiStrings } from '../i18n';

export const CUSTOM_PRESET_ACCENT = '#EC4899';

export interface PersonaPickerProps {
  t: UiStrings;
  locale: Locale;
  overlay: CompanionOverlay;
  tuningOpen: boolean;
  onToggleTuning(): void;
  onChoose(id: string): void;
  onDelete(id: string): void;
}

export function PersonaPicker({ t, locale, overlay, tuningOpen, onToggleTuning, onChoose, onDelete }: PersonaPickerProps) {
  const card = t.companionCard;
  const cardClass = (id: string, custom: boolean) => ['pemo-persona-card', custom && 'is-custom', id === overlay.activePresetId && 'is-selected'].filter(Boolean).join(' ');
  return (
    <div className="pemo-persona-picker">
      <div className="pemo-skin-picker-head">
        <span className="pemo-sub-heading">{card.personaHeading}</span>
        <button type="button" className="pemo-text-link" onClick={onToggleTuning}>
          <SlidersVertical size={10} /> {tuningOpen ? card.hideTuningBtn : card.fineTuneBtn}
        </button>
      </div>
      <div className="pemo-persona-grid" role="radiogroup" aria-label={card.personaHeading}>
        {personaPresets.map((preset) => (
          <button
            key={preset.id}
            type="button"
            role="radio"
            aria-checked={preset.id === overlay.activePresetId}
            className={cardClass(preset.id, false)}
            style={{ '--persona-accent': preset.accentHex } as React.CSSProperties}
            data-persona={preset.id}
            onClick={() => onChoose(preset.id)}
          >
            <span className="pemo-persona-card-top">
              <span className="pemo-persona-emoji">{preset.badgeEmoji}</span>
              <span className="pemo-persona-title">{preset.title[locale]}</span>
            </span>
            <span className="pemo-persona-sub">{preset.subtitle[locale]}</span>
          </button>
        ))}
        {overlay.customPresets.map((preset) => (
          <div
            key={preset.id}
            role="radio"
            aria-checked={preset.id === overlay.activePresetId}
            tabIndex={0}
            className={cardClass(preset.id, true)}
            style={{ '--persona-accent': CUSTOM_PRESET_ACCENT } as React.CSSProperties}
            data-persona={preset.id}
            onKeyDown={(e) => {
              if (e.key === 'Enter' || e.key === ' ') onChoose(preset.id);
            }}
          >
            <span className="pemo-persona-custom-hit" onClick={() => onChoose(preset.id)}>
              <span className="pemo-persona-card-top">
                <span className="pemo-persona-emoji">✦</span>
                <span className="pemo-persona-title">{preset.name[locale]}</span>
              </span>
              <span className="pemo-persona-sub">{preset.catchphrase[locale]}</span>
            </span>
            <button type="button" className="pemo-persona-del-btn" title={t.deleteRoleBtn} aria-label={t.deleteRoleBtn} onClick={() => onDelete(preset.id)}>
              <Trash2 size={10} />
            </button>
          </div>
        ))}
      </div>
    </div>
  );
}
