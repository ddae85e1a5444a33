// What the scene preview plays: the lines of a scene with the reactions that can speak each, and
// how one reaction is performed (off the wall, or perched in the target state's wall loop).
import type { GestureCue, MotionState, WallPose } from '../PemoCharacter';
import type {
  CompanionProfile,
  CompanionScene,
  DialogueLine,
  ReactionRule,
  WallState,
} from '../companionData';

export interface SceneEntry {
  line: DialogueLine;
  reactions: ReactionRule[];
}

export interface Performance {
  target: WallState;
  motion: MotionState;
  wallPose: WallPose | null;
  ambient: GestureCue | null;
  poseName: string;
}

export function entriesOf(profile: CompanionProfile, scene: CompanionScene): SceneEntry[] {
  const sceneRules = profile.rules.filter((rule) => rule.scene === scene);
  return profile.dialogue
    .filter((line) => line.scenes.includes(scene))
    .map((line) => ({ line, reactions: sceneRules.filter((rule) => line.emotions.includes(rule.emotion)) }));
}

/** The item with `id`, else the first. */
export function pick<T>(items: readonly T[], id: string, idOf: (item: T) => string): T | undefined {
  return items.find((item) => idOf(item) === id) ?? items[0];
}

/** The item after the one with `id`, wrapping around. */
export function nextAfter<T>(items: readonly T[], id: string, idOf: (item: T) => string): T | undefined {
  const at = items.findIndex((item) => idOf(item) === id);
  return items[(at + 1) % items.length];
}

export function performanceOf(profile: CompanionProfile, scene: CompanionScene, reaction: ReactionRule, serial: number): Performance {
  const from: WallState = reaction.from.includes('offWall') ? 'offWall' : reaction.from[0];
  const target = reaction.to === 'keep' ? from : reaction.to;
  const cue = { gesture: reaction.gesture, durationMs: reaction.durationMs, serial };
  if (target === 'offWall') {
    const motion: MotionState = scene === 'longIdle' ? 'sleepy' : 'idle';
    return { target, motion, wallPose: null, ambient: reaction.gesture === 'still' ? null : cue, poseName: motion };
  }
  const loop = profile.states[target];
  const wallPose: WallPose = { clip: loop.clip, speed: loop.speed, fallbackClip: loop.fallback, ...cue };
  return { target, motion: 'peeking', wallPose, ambient: null, poseName: loop.clip };
}
