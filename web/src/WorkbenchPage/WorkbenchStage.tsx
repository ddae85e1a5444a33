// The stage: the optimizer panel (or the hint that brings it back) beside the character, whose box
// carries the companion's wall state, emotion and gesture for anyone inspecting the page.
import type { ReactNode } from 'react';
import { characterBoxStyle, collapsedHintStyle, stageStyle } from './workbenchLook';

export interface WorkbenchStageProps {
  pointerSide: 'left' | 'right';
  panel: ReactNode | null;
  collapsedHint: string;
  wallState: string;
  emotion: string;
  gesture: string;
  character: ReactNode;
}

export function WorkbenchStage({ pointerSide, panel, collapsedHint, wallState, emotion, gesture, character }: WorkbenchStageProps) {
  return (
    <div style={stageStyle(pointerSide)}>
      {panel ?? <div style={collapsedHintStyle}>{collapsedHint}</div>}
      <div style={characterBoxStyle} data-workbench-character data-wall-state={wallState} data-emotion={emotion} data-gesture={gesture}>
        {character}
      </div>
    </div>
  );
}
