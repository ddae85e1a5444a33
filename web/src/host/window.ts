// The framework's current-window API, as the optimizer window shell uses it.
import { invoke } from './core';
import { requireIpc } from './ipc';

export interface PhysicalPosition {
  x: number;
  y: number;
}

export interface CurrentWindow {
  readonly label: string;
  startDragging(): Promise<void>;
  hide(): Promise<void>;
  outerPosition(): Promise<PhysicalPosition>;
}

export function getCurrentWindow(): CurrentWindow {
  const label = requireIpc().label;
  return {
    label,
    startDragging: () => invoke('plugin:window|start_dragging'),
    hide: () => invoke('plugin:window|hide'),
    outerPosition: () => invoke<PhysicalPosition>('plugin:window|outer_position'),
  };
}
