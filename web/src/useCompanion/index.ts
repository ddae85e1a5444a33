// The companion engine: activity samples in, the character's wall state, gesture, emotion and
// lines out.
export { ActivityTracker } from './ActivityTracker';
export { CompanionEngine } from './CompanionEngine';
export { CompanionVoice, bubbleDurationMs } from './CompanionVoice';
export { SampleReceiver, type SampleReceipt } from './SampleReceiver';
export { isFreshObservation } from './isFreshObservation';
export { useCompanion, type CompanionHook } from './useCompanion';
export type {
  ActivityFrame,
  CompanionDecision,
  CompanionPhase,
  CompanionPose,
  CompanionSpeech,
  CompanionView,
  GestureCue,
  RandomSource,
} from './companionTypes';
