// What a page tells the character renderer.
import type { SkinId } from '../catalogues';
import type { Gesture } from './FramePainter';
import type { KeyStrike, WallPose } from './MotionPlayer';
import type { MotionState } from './motionCatalogue';
import type { BurstKind } from './particles';

export interface GestureCue {
  gesture: Gesture | string | null;
  serial: number;
  durationMs: number;
}

export interface PemoCharacterProps {
  motionState: MotionState;
  cancelSerial?: number;
  wallPose?: WallPose | null;
  ambient?: GestureCue | null;
  reactionCue?: GestureCue | null;
  expression?: string | null;
  interactive?: boolean;
  skin?: SkinId;
  activeExpert?: string;
  expertShowcase?: boolean;
  keyStrike?: KeyStrike | null;
  copiedPulseSeq?: number;
  impulseSeq?: number;
  impulseStrength?: number;
  facingDir?: 1 | -1;
  dragVx?: number;
  railSliding?: boolean;
  landImpulseSeq?: number;
  gazeOffset?: { x: number; y: number } | null;
  particleBurst?: { kind: BurstKind; seq: number } | null;
  magicCasting?: boolean;
  farewell?: boolean;
  magicBubbleInteractive?: boolean;
  onMagicBubbleClick?: () => void;
  bubbleText?: string | null;
  showHitboxGrid?: boolean;
  onStageActivate?: (click: { x: number; y: number; altKey: boolean }) => void;
  onClickPet?: () => void;
  onPatHead?: () => void;
  onTouchZone?: (zone: 'head' | 'cheek' | 'tail') => void;
}
