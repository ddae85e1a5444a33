// Writing a pinned line: the text with its counter, when it is said, with which expression and
// how often. The typed text stays until the line is saved.
import { Plus } from 'lucide-react';
import {
  COMPANION_EMOTIONS,
  PINNED_LINE_FREQUENCIES,
  TIMING_GROUPS,
  type CompanionEmotion,
  type PinnedLineFrequency,
  type TimingGroup,
} from '../companionData';
import { type Locale } from '../host';
import { type UiStrings } from '../i18n';
import { lineCounter, pinnedLineLimit, type PinnedLineChoice } from './packManagerRules';

export interface PinnedLineComposerProps {
  t: UiStrings;
  locale: Locale;
  lineText: string;
  choice: PinnedLineChoice;
  lineError: string | null;
  saving: boolean;
  onLineText: (text: string) => void;
  onChoice: (choice: PinnedLineChoice) => void;
  onAdd: () => void;
}

export function PinnedLineComposer(props: PinnedLineComposerProps) {
  const { t, locale, lineText, choice } = props;
  const texts = t.packManager;
  return (
    <section className="pemo-pack-section pemo-custom-line-composer">
      <div className="pemo-pack-chip-top">
        <h3 className="pemo-pack-entry-title">{texts.composerHeading}</h3>
        <span className="pemo-pack-count-pill pemo-line-counter">{lineCounter(lineText, locale)}</span>
      </div>
      <div className="pemo-pack-chip-top">
        <input
          className="pemo-text-input pemo-line-input"
          value={lineText}
          maxLength={pinnedLineLimit(locale)}
          placeholder={texts.linePlaceholder}
          onChange={(event) => props.onLineText(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === 'Enter' && !event.nativeEvent.isComposing) {
              event.preventDefault();
              props.onAdd();
            }
          }}
        />
        <button type="button" className="pemo-mini-btn is-primary pemo-line-add" disabled={props.saving} onClick={props.onAdd}>
          <Plus size={12} /> {texts.addBtn}
        </button>
      </div>
      <div className="pemo-composer-options-row">
        <select className="pemo-compact-select" aria-label={texts.timingLabel} title={texts.timingLabel} value={choice.timingGroup} onChange={(e) => props.onChoice({ ...choice, timingGroup: e.target.value as TimingGroup })}>
          {TIMING_GROUPS.map((group) => (
            <option key={group} value={group}>
              {texts.timingGroups[group]}
            </option>
          ))}
        </select>
        <select className="pemo-compact-select" aria-label={t.companionPreview.expression} title={t.companionPreview.expression} value={choice.emotion} onChange={(e) => props.onChoice({ ...choice, emotion: e.target.value as CompanionEmotion })}>
          {COMPANION_EMOTIONS.map((emotion) => (
            <option key={emotion} value={emotion}>
              {t.companionPreview.emotions[emotion]}
            </option>
          ))}
        </select>
        <select className="pemo-compact-select" aria-label={texts.frequencyLabel} title={texts.frequencyLabel} value={choice.frequency} onChange={(e) => props.onChoice({ ...choice, frequency: e.target.value as PinnedLineFrequency })}>
          {PINNED_LINE_FREQUENCIES.map((frequency) => (
            <option key={frequency} value={frequency}>
              {texts.frequencies[frequency]}
            </option>
          ))}
        </select>
      </div>
      {props.lineError && (
        <p className="pemo-inline-field-err" role="alert">
          {props.lineError}
        </p>
      )}
    </section>
  );
}
