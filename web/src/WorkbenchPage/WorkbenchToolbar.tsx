// The workbench's toolbar: title, the state pill, one button per motion state, the side switch and
// the touch-zone switch.
import { ArrowLeftRight, Eye, Sparkles } from 'lucide-react';
import type { MotionState } from '../PemoCharacter';
import type { UiStrings } from '../i18n';
import { TOOLBAR_MOTIONS } from './manualHolds';
import { buttonRowStyle, motionButtonStyle, statePillStyle, switchButtonStyle, titleGroupStyle, titleStyle, toolbarStyle } from './workbenchLook';

export interface WorkbenchToolbarProps {
  texts: UiStrings;
  motion: MotionState;
  accent: string;
  showHitbox: boolean;
  onMotion: (state: MotionState) => void;
  onFlipSide: () => void;
  onToggleHitbox: () => void;
}

export function WorkbenchToolbar({ texts, motion, accent, showHitbox, onMotion, onFlipSide, onToggleHitbox }: WorkbenchToolbarProps) {
  return (
    <div style={toolbarStyle}>
      <div style={titleGroupStyle}>
        <Sparkles size={16} color="#FDE68A" aria-hidden />
        <span style={titleStyle}>{texts.wbTitle}</span>
        <span style={statePillStyle} data-testid="workbench-state">
          {texts.wbRatePrefix}
          {texts.motionLabels[motion]}
        </span>
      </div>
      <div style={buttonRowStyle}>
        {TOOLBAR_MOTIONS.map((state) => (
          <button
            key={state}
            type="button"
            data-motion={state}
            aria-pressed={state === motion}
            style={motionButtonStyle(state === motion, accent)}
            onClick={() => onMotion(state)}
          >
            {texts.motionLabels[state]}
          </button>
        ))}
        <button type="button" data-workbench-switch="side" style={switchButtonStyle(false)} onClick={onFlipSide}>
          <ArrowLeftRight size={13} aria-hidden />
          {texts.wbFlipSide}
        </button>
        <button type="button" data-workbench-switch="hitbox" aria-pressed={showHitbox} style={switchButtonStyle(showHitbox)} onClick={onToggleHitbox}>
          <Eye size={13} aria-hidden />
          {texts.wbHitbox}
        </button>
      </div>
    </div>
  );
}
