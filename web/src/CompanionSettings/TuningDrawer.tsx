// Fine-tuning of the persona in effect: its catchphrase and kaomoji, three sliders, reset, and
// saving the result as a preset of one's own.
import { useState } from 'react';
import { RotateCcw } from 'lucide-react';
import type { Locale } from '../host';
import type { PersonaSliders } from '../companionData';
import type { UiStrings } from '../i18n';
import { BipolarSlider } from './BipolarSlider';

const SLIDERS: ReadonlyArray<[keyof PersonaSliders, 'sharpness' | 'liveliness' | 'verbosity']> = [
  ['sharpness', 'sharpness'],
  ['liveliness', 'liveliness'],
  ['verbosity', 'verbosity'],
];

export interface TuningDrawerProps {
  t: UiStrings;
  locale: Locale;
  catchphrase: string;
  emoticons: boolean;
  sliders: PersonaSliders;
  baselines: PersonaSliders;
  catchphraseError: string | null;
  presetName: string;
  presetError: string | null;
  onCatchphrase(text: string): void;
  onKaomoji(on: boolean): void;
  onSlider(key: keyof PersonaSliders, value: number): void;
  onReset(): void;
  onPresetName(name: string): void;
  onSavePreset(): void;
}

export function TuningDrawer(props: TuningDrawerProps) {
  const { t } = props;
  const card = t.companionCard;
  const [typed, setTyped] = useState(props.catchphrase);
  return (
    <div className="pemo-tune-drawer">
      <div className="pemo-skin-picker-head">
        <span className="pemo-sub-heading">{card.catchphraseLabel}</span>
        <label className="pemo-emo-inline-toggle">
          <input type="checkbox" checked={props.emoticons} onChange={(e) => props.onKaomoji(e.target.checked)} /> {card.kaomojiLabel}
        </label>
      </div>
      <input
        className="pemo-text-input"
        value={typed}
        data-field="catchphrase"
        onChange={(e) => setTyped(e.target.value)}
        onBlur={() => props.onCatchphrase(typed)}
        onKeyDown={(e) => {
          if (e.key === 'Enter') props.onCatchphrase(typed);
        }}
      />
      {props.catchphraseError && <p className="pemo-inline-field-err">{props.catchphraseError}</p>}
      <div className="pemo-bipolar-list">
        {SLIDERS.map(([key, name]) => (
          <BipolarSlider
            key={key}
            name={name}
            left={card[`${name}Left`]}
            right={card[`${name}Right`]}
            value={props.sliders[key]}
            baseline={props.baselines[key]}
            baselineTip={card.baselineTip}
            onCommit={(value) => props.onSlider(key, value)}
          />
        ))}
      </div>
      <div className="pemo-tune-preset-box">
        <button type="button" className="pemo-mini-btn is-subtle" onClick={props.onReset}>
          <RotateCcw size={10} /> {card.resetTuningBtn}
        </button>
        <div className="pemo-tune-save-row">
          <input className="pemo-text-input" value={props.presetName} placeholder={card.presetNamePlaceholder} data-field="preset-name" onChange={(e) => props.onPresetName(e.target.value)} />
          <button type="button" className="pemo-mini-btn is-primary" onClick={props.onSavePreset}>
            {card.saveCardBtn}
          </button>
        </div>
        {props.presetError && <p className="pemo-inline-field-err">{props.presetError}</p>}
      </div>
    </div>
  );
}
