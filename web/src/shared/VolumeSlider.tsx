// The sound volume in the card head: 5..100 % in steps of 5.
import type { UiStrings } from '../i18n';

export interface VolumeSliderProps {
  t: UiStrings;
  percent: number;
  onChange(percent: number): void;
}

export function VolumeSlider({ t, percent, onChange }: VolumeSliderProps) {
  return (
    <label className="pemo-header-volume">
      <span className="pemo-sub-heading">{t.sfxVolumeLabel}</span>
      <input
        type="range"
        className="pemo-volume-slider"
        min={5}
        max={100}
        step={5}
        value={percent}
        aria-label={t.sfxVolumeLabel}
        onChange={(e) => onChange(Number(e.target.value))}
      />
      <span className="pemo-volume-pct">{percent}%</span>
    </label>
  );
}
