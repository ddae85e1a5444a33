// The eight invisible grips along the window's edges and corners (the window has no frame).
import type { PointerEvent } from 'react';
import type { GripDirection } from './gripGeometry';

const ZONES: ReadonlyArray<[string, GripDirection]> = [
  ['is-n', 'North'],
  ['is-s', 'South'],
  ['is-w', 'West'],
  ['is-e', 'East'],
  ['is-nw', 'NorthWest'],
  ['is-ne', 'NorthEast'],
  ['is-sw', 'SouthWest'],
  ['is-se', 'SouthEast'],
];

export function ResizeZones({ onGripDown }: { onGripDown: (event: PointerEvent<HTMLElement>, direction: GripDirection) => void }) {
  return (
    <>
      {ZONES.map(([modifier, direction]) => (
        <div key={modifier} className={`pemo-resize-zone ${modifier}`} data-direction={direction} onPointerDown={(event) => onGripDown(event, direction)} />
      ))}
    </>
  );
}
