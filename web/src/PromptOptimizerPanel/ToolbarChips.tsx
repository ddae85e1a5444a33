// The input card's right-hand chips: the typing tone (opens the sound settings), the triage mode,
// the model in use and the thinking depth.
import { Music, VolumeX } from 'lucide-react';
import { pianoPieceTitle } from '../catalogues';
import { type AudioSettings } from '../userPreferences';
import { type Locale, type TriageMode } from '../host';
import { type UiStrings } from '../i18n';
import type { ModelSettings } from '../shared/modelSettings';
import type { PanelTexts } from './panelTexts';
import type { ThinkingDepth } from './thinkingDepth';

export interface ToolbarChipsProps {
  texts: UiStrings;
  own: PanelTexts;
  locale: Locale;
  audio: AudioSettings | undefined;
  triageMode: TriageMode;
  modelSettings: ModelSettings;
  depth: ThinkingDepth;
  onOpenSoundSettings: () => void;
  onCycleTriage: () => void;
  onChangeDepth: (depth: ThinkingDepth) => void;
}

function toneLabel(audio: AudioSettings | undefined, muted: boolean, own: PanelTexts, locale: Locale): string {
  if (muted) return own.toneMuted;
  if (audio?.typingToneMode === 'piano' || audio?.typingToneMode === 'music_box') {
    return audio.pianoPiece === 'auto_cycle' ? own.toneAutoCycle : pianoPieceTitle(audio.pianoPiece, locale);
  }
  return audio?.typingToneMode === 'chord_flow' ? own.toneChord : own.tonePebble;
}

export function ToolbarChips({ texts, own, locale, audio, triageMode, modelSettings, depth, ...on }: ToolbarChipsProps) {
  const muted = audio?.enabled === false || audio?.typingSoundEnabled === false;
  const melodic = !muted && (audio?.typingToneMode === 'piano' || audio?.typingToneMode === 'music_box');
  const modelTag = modelSettings.providerMode === 'custom' ? modelSettings.customModelName.trim() || texts.modeCustomLabel : 'deepseek-flash';
  return (
    <div className="pemo-toolbar-right">
      <button type="button" className={melodic ? 'pemo-quick-tone-chip is-melodic' : 'pemo-quick-tone-chip'} title={own.toneChipTip} onClick={on.onOpenSoundSettings}>
        {muted ? <VolumeX size={12} /> : <Music size={12} />} {toneLabel(audio, muted, own, locale)}
      </button>
      <button type="button" className={`pemo-triage-mode-chip is-${triageMode}`} title={texts.triageChipTip} onClick={on.onCycleTriage}>
        {triageMode === 'on' ? texts.triageChipOn : triageMode === 'off' ? texts.triageChipOff : texts.triageChipAuto}
      </button>
      <span className="pemo-model-tag">{modelTag}</span>
      <span className="pemo-depth-switch" role="group" aria-label={own.depthGroupLabel}>
        <button type="button" className={depth === 'direct' ? 'pemo-depth-pill is-active' : 'pemo-depth-pill'} title={texts.modeDirectTip} onClick={() => on.onChangeDepth('direct')}>
          {texts.modeDirectShort}
        </button>
        <button type="button" className={depth === 'deep' ? 'pemo-depth-pill is-deep is-active' : 'pemo-depth-pill is-deep'} title={texts.modeDeepTip} onClick={() => on.onChangeDepth('deep')}>
          {texts.modeDeepShort}
        </button>
      </span>
    </div>
  );
}
