// Only the drawn body of the character reacts to the pointer: which points of the 180 x 220 stage
// hit it, which touch zone a point is in, whether a click is really the end of a drag, and what a
// click means. The back end classifies the pointer with the same rectangles and thresholds.
import type { MotionState } from './motionCatalogue';

export type SpatialMode = 'wall_perched' | 'free_desktop';
export type HitResult = 'transparent_through' | 'body_invoke_zone';
export type TouchZone = 'head' | 'cheek' | 'tail';
export type ClickAction =
  | { type: 'toggle_optimizer'; source: 'perched_body_click' | 'desktop_body_click' }
  | { type: 'pat_head' | 'poke_cheek' | 'touch_tail'; source: 'perched_alt_pat' | 'desktop_alt_pat' }
  | { type: 'none'; reason: 'drag_active' | 'transparent' | 'debounced' };

export const CLICK_DEBOUNCE_MS = 180;
export const DRAG_END_GUARD_MS = 520;
export const clickHysteresisPx = 6;

const STAGE_WIDTH = 180;
const STAGE_HEIGHT = 220;

const within = (value: number, low: number, high: number) => value >= low && value <= high;

export function spatialModeOf(state: MotionState, hasWallPose: boolean): SpatialMode {
  return state === 'peeking' || hasWallPose ? 'wall_perched' : 'free_desktop';
}

function hitsBody(x: number, y: number, mode: SpatialMode): boolean {
  if (mode === 'wall_perched') {
    if (!within(y, 42, 179)) return false;
    return within(x, 34, 152) || (within(x, 18, 74) && within(y, 92, 179));
  }
  return (within(x, 28, 154) && within(y, 22, 202)) || (within(x, 18, 78) && within(y, 90, 188));
}

export function hitTestStage(x: number, y: number, mode: SpatialMode): HitResult {
  if (!Number.isFinite(x) || !Number.isFinite(y)) return 'transparent_through';
  if (!within(x, 0, STAGE_WIDTH) || !within(y, 0, STAGE_HEIGHT)) return 'transparent_through';
  return hitsBody(x, y, mode) ? 'body_invoke_zone' : 'transparent_through';
}

export function classifyTouchZone(x: number, y: number, mode: SpatialMode): TouchZone {
  if (mode === 'wall_perched') {
    if (x >= 18 && x < 64 && within(y, 112, 179)) return 'tail';
    return y <= 136 ? 'head' : 'cheek';
  }
  if (x >= 18 && x < 66 && within(y, 96, 188)) return 'tail';
  return y <= 98 ? 'head' : 'cheek';
}

export interface ClickInput {
  x: number;
  y: number;
  spatialMode: SpatialMode;
  altKey: boolean;
  dragMovedBeyondThreshold: boolean;
  nowMs: number;
  lastAcceptedClickAtMs: number;
}

const ZONE_ACTIONS = { head: 'pat_head', cheek: 'poke_cheek', tail: 'touch_tail' } as const;

export function resolveClick(input: ClickInput): { action: ClickAction; nextAcceptedClickAtMs: number } {
  const unchanged = input.lastAcceptedClickAtMs;
  if (input.dragMovedBeyondThreshold) return { action: { type: 'none', reason: 'drag_active' }, nextAcceptedClickAtMs: unchanged };
  if (hitTestStage(input.x, input.y, input.spatialMode) === 'transparent_through') {
    return { action: { type: 'none', reason: 'transparent' }, nextAcceptedClickAtMs: unchanged };
  }
  if (unchanged > 0 && input.nowMs - unchanged < CLICK_DEBOUNCE_MS) {
    return { action: { type: 'none', reason: 'debounced' }, nextAcceptedClickAtMs: unchanged };
  }
  const perched = input.spatialMode === 'wall_perched';
  if (input.altKey) {
    const type = ZONE_ACTIONS[classifyTouchZone(input.x, input.y, input.spatialMode)];
    return { action: { type, source: perched ? 'perched_alt_pat' : 'desktop_alt_pat' }, nextAcceptedClickAtMs: input.nowMs };
  }
  return {
    action: { type: 'toggle_optimizer', source: perched ? 'perched_body_click' : 'desktop_body_click' },
    nextAcceptedClickAtMs: input.nowMs,
  };
}

export interface ScreenPoint {
  x: number;
  y: number;
}

export interface SuppressInput {
  dragging: boolean;
  nowMs: number;
  lastDragEndedAtMs: number;
  screenDown?: ScreenPoint | null;
  screenUp?: ScreenPoint | null;
  hysteresisPx?: number;
}

const isFinitePoint = (p: ScreenPoint | null | undefined): p is ScreenPoint =>
  !!p && Number.isFinite(p.x) && Number.isFinite(p.y);

export function shouldSuppressClick(input: SuppressInput): boolean {
  if (input.dragging) return true;
  if (input.lastDragEndedAtMs > 0 && input.nowMs - input.lastDragEndedAtMs < DRAG_END_GUARD_MS) return true;
  const { screenDown: down, screenUp: up } = input;
  if (isFinitePoint(down) && isFinitePoint(up)) {
    return Math.hypot(up.x - down.x, up.y - down.y) > (input.hysteresisPx ?? clickHysteresisPx);
  }
  return false;
}
