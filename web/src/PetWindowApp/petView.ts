// What the pet page shows: its own state, and the values derived from it and the companion's view
// for the renderer. Kept apart from the director so the derivation can be read on its own.
import type { GestureCue, MotionState, WallPose } from '../PemoCharacter';
import type { BurstKind } from '../PemoCharacter';
import type { KeyStrikeEvent, Locale, MagicStateView } from '../host';

export interface PetView {
  locale: Locale;
  motion: MotionState;
  perched: boolean;
  activeExpert: string;
  expertShowcase: boolean;
  focusCasting: boolean;
  keyStrike: KeyStrikeEvent | null;
  copiedPulseSeq: number;
  impulseSeq: number;
  impulseStrength: number;
  reactionCue: GestureCue | null;
  pageBubble: string | null;
  magicView: MagicStateView | null;
  facingDir: 1 | -1;
  dragVx: number;
  railSliding: boolean;
  landImpulseSeq: number;
  gazeOffset: { x: number; y: number } | null;
  particleBurst: { kind: BurstKind; seq: number } | null;
  expressionOverride: string | null;
  farewell: boolean;
}

export function initialPetView(locale: Locale): PetView {
  return {
    locale,
    motion: 'idle',
    perched: false,
    activeExpert: 'software_architect',
    expertShowcase: false,
    focusCasting: false,
    keyStrike: null,
    copiedPulseSeq: 0,
    impulseSeq: 0,
    impulseStrength: 0.018,
    reactionCue: null,
    pageBubble: null,
    magicView: null,
    facingDir: 1,
    dragVx: 0,
    railSliding: false,
    landImpulseSeq: 0,
    gazeOffset: null,
    particleBurst: null,
    expressionOverride: null,
    farewell: false,
  };
}

// The part of the companion's output the page derives from.
export interface CompanionShown {
  state: string;
  emotion: string;
  pose: { clip: string; speed: number; fallback: string; gesture?: string | null; serial?: number; durationMs?: number } | null;
  bubble: string | null;
}

export interface Derived {
  perchedShown: boolean;
  shownMotion: MotionState;
  magicCasting: boolean;
  magicBubbleInteractive: boolean;
  bubble: string | null;
  wallState: string;
  wallPose: WallPose | null;
}

const nonEmpty = (text: string | null | undefined): string | null => (typeof text === 'string' && text !== '' ? text : null);

export function derivePetView(view: PetView, companion: CompanionShown, host: boolean): Derived {
  const perchedShown = host ? view.perched : view.perched || companion.pose !== null;
  const shownMotion: MotionState = perchedShown ? 'peeking' : view.motion === 'peeking' ? 'idle' : view.motion;
  const magic = view.magicView;
  const pose = companion.pose;
  return {
    perchedShown,
    shownMotion,
    magicCasting: magic?.phase === 'casting' || magic?.phase === 'pasting_back' || (perchedShown && view.focusCasting),
    magicBubbleInteractive: !!magic && (magic.canTriggerCast || magic.canConfirmConsent || magic.canUndo),
    bubble: nonEmpty(magic?.bubbleText) ?? nonEmpty(view.pageBubble) ?? nonEmpty(companion.bubble),
    wallState: perchedShown ? 'perched' : companion.state,
    wallPose:
      perchedShown && pose
        ? { clip: pose.clip, speed: pose.speed, fallbackClip: pose.fallback, gesture: pose.gesture ?? null, serial: pose.serial ?? 0, durationMs: pose.durationMs ?? 0 }
        : null,
  };
}
