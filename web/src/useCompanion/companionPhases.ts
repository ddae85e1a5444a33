// How typing on the rim is read: the phase a frame puts the character in, the wall state each
// phase shows by default, and which scenes belong to which class.
import type { CompanionScene, CompanionThresholds, WallState } from '../companionData';
import type { ActivityFrame, CompanionPhase } from './companionTypes';

export const PHASE_WALL_STATE: Readonly<Record<CompanionPhase, WallState>> = {
  ready: 'ready',
  tap: 'ack',
  run: 'rhythm',
  burst: 'rhythm',
  sustain: 'focus',
  pause: 'listening',
  rest: 'resting',
};

const TYPING_RANK: Readonly<Partial<Record<CompanionPhase, number>>> = { tap: 1, run: 2, burst: 3, sustain: 4 };

/** 1..4 for the typing phases, 0 for the others. */
export function typingRank(phase: CompanionPhase): number {
  return TYPING_RANK[phase] ?? 0;
}

export function isTypingPhase(phase: CompanionPhase): boolean {
  return typingRank(phase) > 0;
}

const DESKTOP_SCENES: ReadonlySet<CompanionScene> = new Set(['idle', 'longIdle', 'break', 'night']);
const ONCE_SCENES: ReadonlySet<CompanionScene> = new Set(['break', 'night']);
const EXPRESSION_SCENES: ReadonlySet<CompanionScene> = new Set(['sustain', 'pause', 'rest']);

export const isDesktopScene = (scene: CompanionScene) => DESKTOP_SCENES.has(scene);
export const isOnceScene = (scene: CompanionScene) => ONCE_SCENES.has(scene);
export const isExpressionScene = (scene: CompanionScene) => EXPRESSION_SCENES.has(scene);

/** The wall state a posture change falls back to when no rule sets one. */
export function defaultWallState(scene: CompanionScene | CompanionPhase): WallState {
  return scene === 'arrive' ? 'ready' : PHASE_WALL_STATE[scene as CompanionPhase] ?? 'ready';
}

export function classifyPhase(frame: ActivityFrame, current: CompanionPhase, thresholds: CompanionThresholds): CompanionPhase {
  const inRun = frame.count > 0 || (isTypingPhase(current) && frame.quietMs < thresholds.listenMs);
  if (frame.streak > 0 && inRun) {
    if (frame.count === 0) return current;
    if (frame.streak < thresholds.comboCount) return 'tap';
    if (frame.sustainedMs >= thresholds.sustainMs) return 'sustain';
    return frame.rateHz >= thresholds.burstHz ? 'burst' : 'run';
  }
  if (frame.quietMs >= thresholds.restMs) return 'rest';
  return frame.quietMs >= thresholds.listenMs ? 'pause' : 'ready';
}

/** Whether the hour (0..23 of the local clock) is night; a night may run over midnight. */
export function isNightHour(hour: number, thresholds: CompanionThresholds): boolean {
  if (!isClockHour(hour)) return false;
  const { nightStart, nightEnd } = thresholds;
  return nightStart > nightEnd ? hour >= nightStart || hour < nightEnd : hour >= nightStart && hour < nightEnd;
}

export function isClockHour(hour: number): boolean {
  return Number.isInteger(hour) && hour >= 0 && hour <= 23;
}
