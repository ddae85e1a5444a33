// The records the companion engine passes between its pieces and publishes to the page.
import type {
  CompanionEmotion,
  CompanionGesture,
  ReactionRule,
  WallLoopClip,
  WallState,
} from '../companionData';
import type { CompanionSample } from '../host';

/** Where the character stands in the user's typing while it sits on the rim. */
export type CompanionPhase = 'ready' | 'tap' | 'run' | 'burst' | 'sustain' | 'pause' | 'rest';

/** One sample as the tracker read it, with what it derived from the keys so far. */
export interface ActivityFrame extends CompanionSample {
  /** Keys in the last second. */
  rateHz: number;
  newRun: boolean;
  discontinuity: boolean;
  /** Milliseconds since the last key, or since the keyboard was last reset. */
  quietMs: number;
  sessionMs: number;
  /** Keys in the current run; 0 once the run has lapsed. */
  streak: number;
  /** From the run's first key to its last; 0 once the run has lapsed. */
  sustainedMs: number;
}

export interface CompanionSpeech {
  id: string;
  text: string;
  durationMs: number;
}

export interface GestureCue {
  gesture: CompanionGesture;
  serial: number;
  durationMs: number;
}

/** The wall loop of the displayed state with the gesture playing over it. */
export interface CompanionPose extends GestureCue {
  clip: WallLoopClip;
  speed: number;
  fallback: WallLoopClip;
}

export interface CompanionDecision {
  state: WallState;
  emotion: CompanionEmotion;
  /** The emotion when something other than the persona's baseline sets it, else null. */
  expression: CompanionEmotion | null;
  speech: CompanionSpeech | null;
  /** The bubble must be cleared (or replaced by `speech`). */
  clearSpeech: boolean;
  /** Engine time at which the view must be looked at again. */
  nextChangeAtMs: number | null;
  pose: CompanionPose | null;
  ambient: GestureCue | null;
}

/** What the page draws from the engine, apart from the bubble. */
export interface CompanionView {
  state: WallState;
  emotion: CompanionEmotion;
  expression: CompanionEmotion | null;
  pose: CompanionPose | null;
  ambient: GestureCue | null;
}

/** Rules answering one cued scene, with the one chosen to stand for them. */
export interface ReactionOffer {
  rules: ReactionRule[];
  primary: ReactionRule;
}

export type RandomSource = () => number;
