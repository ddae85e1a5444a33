// One persona slider between its two poles, with a mark at the preset's baseline. The position
// is saved when the pointer or key lets go, not on every step of a drag.
import { useEffect, useState } from 'react';

export interface BipolarSliderProps {
  name: string;
  left: string;
  right: string;
  value: number;
  baseline: number;
  baselineTip: string;
  onCommit(value: number): void;
}

export function BipolarSlider({ name, left, right, value, baseline, baselineTip, onCommit }: BipolarSliderProps) {
  const [draft, setDraft] = useState(value);
  useEffect(() => setDraft(value), [value]);
  const commit = () => {
    if (draft !== value) onCommit(draft);
  };
  return (
    <div className="pemo-bipolar-row" data-slider={name}>
      <span className="pemo-bipolar-pole">{left}</span>
      <span className="pemo-bipolar-track-wrap">
        <span className="pemo-bipolar-anchor-dot" title={baselineTip} style={{ left: `${((baseline + 1) / 2) * 100}%` }} />
        <input
          type="range"
          className="pemo-bipolar-slider"
          min={-1}
          max={1}
          step={0.05}
          value={draft}
          aria-label={`${left} – ${right}`}
          onChange={(e) => setDraft(Number(e.target.value))}
          onPointerUp={commit}
          onKeyUp={commit}
          onBlur={commit}
        />
      </span>
      <span className="pemo-bipolar-pole">{right}</span>
    </div>
  );
}
