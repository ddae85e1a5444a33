// The published view changes only when something visible changed, so the renderer never restarts
// a gesture for an equal view.
import type { CompanionDecision, CompanionPose, CompanionView, GestureCue } from './companionTypes';

export const INITIAL_COMPANION_VIEW: CompanionView = Object.freeze({
  state: 'offWall',
  emotion: 'calm',
  expression: null,
  pose: null,
  ambient: null,
});

function sameCue(a: GestureCue | null, b: GestureCue | null): boolean {
  if (a === null || b === null) return a === b;
  return a.gesture === b.gesture && a.serial === b.serial && a.durationMs === b.durationMs;
}

function samePose(a: CompanionPose | null, b: CompanionPose | null): boolean {
  if (a === null || b === null) return a === b;
  return a.clip === b.clip && a.fallback === b.fallback && a.speed === b.speed && sameCue(a, b);
}

/** The view a decision shows: `previous` itself when nothing visible differs. */
export function nextCompanionView(previous: CompanionView, decision: CompanionDecision): CompanionView {
  const unchanged =
    previous.state === decision.state &&
    previous.emotion === decision.emotion &&
    previous.expression === decision.expression &&
    samePose(previous.pose, decision.pose) &&
    sameCue(previous.ambient, decision.ambient);
  if (unchanged) return previous;
  const { state, emotion, expression, pose, ambient } = decision;
  return { state, emotion, expression, pose, ambient };
}

/** The bubble after a decision: its line, nothing when it clears, else the bubble as it was. */
export function nextBubble(previous: string | null, decision: CompanionDecision): string | null {
  if (decision.speech !== null) return decision.speech.text;
  return decision.clearSpeech ? null : previous;
}
