// Turns a change of motion state into the clips that carry it out (exit clip, bridge, start
// clip, main clip), whether it cuts in at once, and the size of the bounce that goes with it.
// Also the small timing helpers the pages share.
import {
  endClipOf, isOneShot, mainClipOf, MotionPriority, priorityOf, startClipOf, subRankOf, type MotionState,
} from './motionCatalogue';

export interface ClipEntry {
  clip: string;
  speedMul: number;
}

export interface TransitionPlan {
  queue: ClipEntry[];
  preemptImmediate: boolean;
  impulseBounce: number;
}

type FixedPlan = readonly [bridge: string, bridgeSpeed: number, main: string, preempt: boolean, bounce: number];

// Seven pairs have a bridge clip drawn for them and skip the general rule.
const BRIDGES: Readonly<Record<string, FixedPlan>> = {
  'typing>peeking': ['typing_to_peeking', 1.2, 'peeking_loop', true, 0.014],
  'typing>dancing': ['typing_to_dancing', 1, 'dancing_loop', false, 0.012],
  'peeking>dancing': ['peeking_to_dancing', 1, 'dancing_loop', false, 0.012],
  'typing>cooldown': ['typing_to_cooldown', 1, 'cooldown_loop', false, 0],
  'dancing>cooldown': ['dancing_to_cooldown', 1, 'cooldown_loop', false, 0],
  'thinking>happy': ['thinking_to_happy', 1, 'happy_loop', true, 0.018],
  'magic_cast>happy': ['magic_cast_to_happy', 1, 'happy_loop', true, 0.02],
};

export function preempts(from: MotionState, to: MotionState): boolean {
  const pFrom = priorityOf(from);
  const pTo = priorityOf(to);
  return pTo > pFrom || (pTo === MotionPriority.P2_EXPLICIT && subRankOf(to) > subRankOf(from));
}

function bounceOf(from: MotionState, to: MotionState): number {
  const pTo = priorityOf(to);
  if (pTo === MotionPriority.P3_DRAG) return 0.024;
  if (pTo === MotionPriority.P2_EXPLICIT) return 0.02;
  return pTo > priorityOf(from) ? 0.015 : 0.01;
}

function leadInSpeed(to: MotionState): number {
  if (to === 'peeking') return 1.12;
  return to === 'typing' ? 1.35 : 1;
}

export function planTransition(from: MotionState, to: MotionState): TransitionPlan {
  if (from === to) return { queue: [], preemptImmediate: false, impulseBounce: 0 };
  const bridge = BRIDGES[`${from}>${to}`];
  if (bridge) {
    const [clip, speedMul, main, preemptImmediate, impulseBounce] = bridge;
    return { queue: [{ clip, speedMul }, { clip: main, speedMul: 1 }], preemptImmediate, impulseBounce };
  }
  const preemptImmediate = preempts(from, to);
  const speed = leadInSpeed(to);
  const queue: ClipEntry[] = [];
  const exit = endClipOf(from);
  if ((!preemptImmediate || from === 'lifted') && exit) queue.push({ clip: exit, speedMul: speed });
  if (isOneShot(to)) {
    queue.push({ clip: mainClipOf(to), speedMul: 1 }, { clip: 'idle_loop', speedMul: 1 });
  } else {
    const start = startClipOf(to);
    if (start) queue.push({ clip: start, speedMul: speed });
    queue.push({ clip: mainClipOf(to), speedMul: 1 });
  }
  return { queue, preemptImmediate, impulseBounce: bounceOf(from, to) };
}

// The pet page plays these in turn while nothing else is going on.
export const ambientActions: ReadonlyArray<{ state: MotionState; holdMs: number }> = [
  { state: 'groom_ear', holdMs: 1850 },
  { state: 'stretch_break', holdMs: 2250 },
  { state: 'sip_cocoa', holdMs: 2650 },
];

export const peekIdleTimeoutMs = 12_000;

export type GreetingSlot = 'morning' | 'afternoon' | 'late_night';

export function greetingSlot(hour: number): GreetingSlot | null {
  if (!Number.isFinite(hour)) return null;
  const h = ((Math.floor(hour) % 24) + 24) % 24;
  if (h >= 6 && h <= 9) return 'morning';
  if (h >= 14 && h <= 16) return 'afternoon';
  if (h === 23 || h <= 3) return 'late_night';
  return null;
}
