// The character renderer and the motion logic the pages share with it.
export { PemoCharacter } from './PemoCharacter';
export type { GestureCue, PemoCharacterProps } from './characterProps';
export { MotionLeaseManager, type OverrideAnswer } from './MotionLeaseManager';
export { ambientActions, greetingSlot, peekIdleTimeoutMs, planTransition, type GreetingSlot, type TransitionPlan } from './transitionPlanner';
export {
  clipSpecOf, endClipOf, isOneShot, isPerchedLoop, isWallLoop, mainClipOf, MOTION_STATES, MotionPriority, priorityOf,
  sheetKeyOf, startClipOf, subRankOf, type ClipSpec, type MotionState,
} from './motionCatalogue';
export { classifyTouchZone, clickHysteresisPx, hitTestStage, resolveClick, shouldSuppressClick, spatialModeOf, type SpatialMode, type TouchZone } from './hitZones';
export type { KeyStrike, WallPose } from './MotionPlayer';
export type { BurstKind } from './particles';
