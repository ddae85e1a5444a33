// The master sound switch and, while sound is on, the typing accompaniment switch.
import type { AudioSettings } from '../userPreferences';
import type { UiStrings } from '../i18n';
import { SwitchRow } from './SwitchRow';

export interface SoundSwitchesProps {
  t: UiStrings;
  audio: AudioSettings | undefined;
  onUpdateAudio(part: Partial<AudioSettings>): void;
}

export function SoundSwitches({ t, audio, onUpdateAudio }: SoundSwitchesProps) {
  const enabled = audio?.enabled !== false;
  return (
    <div className="pemo-switch-stack">
      <SwitchRow title={t.sfxMasterToggleLabel} checked={enabled} onChange={(on) => onUpdateAudio({ enabled: on })} />
      {enabled && (
        <SwitchRow title={t.sfxTypingToggleLabel} checked={audio?.typingSoundEnabled !== false} onChange={(on) => onUpdateAudio({ typingSoundEnabled: on })} />
      )}
    </div>
  );
}
