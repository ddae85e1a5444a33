import { describe, expect, it } from 'vitest';
import { classifyTouchZone, hitTestStage, resolveClick, shouldSuppressClick, spatialModeOf, type SpatialMode } from './hitZones';

const P: SpatialMode = 'wall_perched';
const D: SpatialMode = 'free_desktop';

describe('hit zones', () => {
  it.each([
    [30, 150, P, 'body_invoke_zone'], [100, 180, P, 'transparent_through'], [100, 179, P, 'body_invoke_zone'],
    [100, 41.9, P, 'transparent_through'], [152, 100, P, 'body_invoke_zone'], [153, 100, P, 'transparent_through'],
    [20, 50, D, 'transparent_through'], [28, 22, D, 'body_invoke_zone'], [154, 202, D, 'body_invoke_zone'],
    [20, 188, D, 'body_invoke_zone'], [20, 189, D, 'transparent_through'], [-0.1, 100, D, 'transparent_through'],
    [Number.NaN, 100, D, 'transparent_through'], [100, Number.POSITIVE_INFINITY, P, 'transparent_through'],
  ] as const)('(%s, %s) %s → %s', (x, y, mode, hit) => {
    expect(hitTestStage(x, y, mode)).toBe(hit);
  });

  it.each([
    [100, 98, D, 'head'], [100, 99, D, 'cheek'], [65.9, 120, D, 'tail'], [66, 120, D, 'cheek'], [40, 95.9, D, 'head'],
    [63.9, 112, P, 'tail'], [64, 112, P, 'head'], [100, 137, P, 'cheek'], [100, 136, P, 'head'], [30, 150, P, 'tail'],
  ] as const)('zone of (%s, %s) %s is %s', (x, y, mode, zone) => {
    expect(classifyTouchZone(x, y, mode)).toBe(zone);
  });

  it('is perched when peeking or given a wall pose', () => {
    expect([spatialModeOf('peeking', false), spatialModeOf('idle', true), spatialModeOf('idle', false)]).toEqual([P, P, D]);
  });
});

describe('resolveClick', () => {
  const base = { x: 100, y: 80, spatialMode: D, altKey: false, dragMovedBeyondThreshold: false, nowMs: 1000, lastAcceptedClickAtMs: 0 };

  it('debounces a click 150 ms after the last and accepts one 200 ms after', () => {
    const first = resolveClick(base);
    expect(first).toEqual({ action: { type: 'toggle_optimizer', source: 'desktop_body_click' }, nextAcceptedClickAtMs: 1000 });
    expect(resolveClick({ ...base, nowMs: 1150, lastAcceptedClickAtMs: 1000 })).toEqual({ action: { type: 'none', reason: 'debounced' }, nextAcceptedClickAtMs: 1000 });
    expect(resolveClick({ ...base, nowMs: 1200, lastAcceptedClickAtMs: 1000 }).action.type).toBe('toggle_optimizer');
  });

  it.each([
    [{ dragMovedBeyondThreshold: true }, { type: 'none', reason: 'drag_active' }],
    [{ x: 5 }, { type: 'none', reason: 'transparent' }],
    [{ altKey: true }, { type: 'pat_head', source: 'desktop_alt_pat' }],
    [{ altKey: true, y: 150 }, { type: 'poke_cheek', source: 'desktop_alt_pat' }],
    [{ altKey: true, x: 30, y: 150 }, { type: 'touch_tail', source: 'desktop_alt_pat' }],
    [{ altKey: true, spatialMode: P, y: 120 }, { type: 'pat_head', source: 'perched_alt_pat' }],
    [{ spatialMode: P, y: 120 }, { type: 'toggle_optimizer', source: 'perched_body_click' }],
  ])('%o → %o', (change, action) => {
    expect(resolveClick({ ...base, ...change }).action).toEqual(action);
  });
});

describe('shouldSuppressClick', () => {
  const base = { dragging: false, nowMs: 10_000, lastDragEndedAtMs: 0 };
  it.each([
    [{ dragging: true }, true],
    [{ lastDragEndedAtMs: 9500 }, true],
    [{ lastDragEndedAtMs: 9470 }, false],
    [{ screenDown: { x: 0, y: 0 }, screenUp: { x: 6, y: 0 } }, false],
    [{ screenDown: { x: 0, y: 0 }, screenUp: { x: 6.1, y: 0 } }, true],
    [{ screenDown: { x: 0, y: 0 }, screenUp: { x: 5.1, y: 0 }, hysteresisPx: 5 }, true],
    [{ screenDown: { x: Number.NaN, y: 0 }, screenUp: { x: 60, y: 0 } }, false],
    [{}, false],
  ])('%o → %s', (change, suppressed) => {
    expect(shouldSuppressClick({ ...base, ...change })).toBe(suppressed);
  });
});
