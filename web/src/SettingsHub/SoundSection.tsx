// Typing and interaction sounds: volume, the two switches, the four tone cards with the current
// mode's hint, and the piano repertoire for the melodic modes.
import type { RefObject } from 'react';
import { Music } from 'lucide-react';
import type { Locale, TypingToneMode } from '../host';
import type { StoredUserPreferences } from '../userPreferences';
import type { UiStrings } from '../i18n';
import { currentPiece, currentToneMode, playsPieces, volumePercent } from '../shared/hubRules';
import { Repertoire } from './Repertoire';
import { SoundSwitches } from '../shared/SoundSwitches';
import { ToneModeCards } from '../shared/ToneModeCards';
import type { SettingsHubState } from './useSettingsHub';
import { VolumeSlider } from '../shared/VolumeSlider';

const HINTS: Record<TypingToneMode, keyof UiStrings> = {
  pebble: 'sfxTonePebbleHint',
  piano: 'sfxTonePianoHint',
  music_box: 'sfxToneMusicBoxHint',
  chord_flow: 'sfxToneChordFlowHint',
};

export interface SoundSectionProps {
  t: UiStrings;
  locale: Locale;
  prefs: StoredUserPreferences;
  hub: SettingsHubState;
  searchRef: RefObject<HTMLInputElement>;
}

export function SoundSection({ t, locale, prefs, hub, searchRef }: SoundSectionProps) {
  const audio = prefs.audio;
  const enabled = audio?.enabled !== false;
  const typing = enabled && audio?.typingSoundEnabled !== false;
  const mode = currentToneMode(audio);
  return (
    <section className="pemo-settings-card" data-section="sound">
      <div className="pemo-settings-card-head">
        <span className="pemo-settings-card-title">
          <Music size={13} /> {t.settingsSoundSectionTitle}
        </span>
        {enabled && <VolumeSlider t={t} percent={volumePercent(audio)} onChange={hub.setVolume} />}
      </div>
      <SoundSwitches t={t} audio={audio} onUpdateAudio={hub.updateAudio} />
      {typing && (
        <div className="pemo-tone-explorer">
          <ToneModeCards t={t} mode={mode} onSelect={hub.chooseToneMode} />
          <p className="pemo-sfx-mode-hint">{t[HINTS[mode]] as string}</p>
          {playsPieces(mode) && (
            <Repertoire
              t={t}
              locale={locale}
              piece={currentPiece(audio)}
              query={hub.songQuery}
              category={hub.songCategory}
              searchRef={searchRef}
              onQuery={hub.setSongQuery}
              onCategory={hub.setSongCategory}
              onChoose={hub.choosePiece}
              onToggleAutoCycle={hub.toggleAutoCycle}
              onAudition={hub.audition}
            />
          )}
        </div>
      )}
    </section>
  );
}
