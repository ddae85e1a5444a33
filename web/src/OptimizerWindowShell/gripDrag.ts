// One drag of a resize grip: the movement since the press, sent to the back end one request at a
// time. Moves that arrive while a request is in flight collapse into the newest one, and every
// request is absolute (start geometry plus total movement), so a dropped move loses nothing.
import type { PointerEvent as ReactPointerEvent } from 'react';
import { gripGeometry, type GripDirection, type GripRequest } from './gripGeometry';

export interface GripPointerEvent {
  type: string;
  pointerId: number;
  screenX: number;
  screenY: number;
}

export interface GripDragStart {
  direction: GripDirection;
  pointerId: number;
  screenX: number;
  screenY: number;
  width: number;
  height: number;
  scale: number;
  // The window's outer position, asked for at the press; null when it could not be read.
  position: Promise<{ x: number; y: number } | null>;
  send: (request: GripRequest) => Promise<void>;
}

interface Movement {
  dx: number;
  dy: number;
  finished: boolean;
}

export const GRIP_DRAG_EVENTS = ['pointermove', 'pointerup', 'lostpointercapture', 'pointercancel'] as const;

export class GripDrag {
  private dx = 0;
  private dy = 0;
  private moved = false;
  private pending: Movement | null = null;
  private busy = false;
  private idle: Promise<void> = Promise.resolve();

  constructor(private readonly start: GripDragStart) {}

  // Returns true when the event ended the drag (the caller removes its listeners).
  handle(event: GripPointerEvent): boolean {
    if (event.pointerId !== this.start.pointerId) return false;
    if (event.type === 'pointermove' || event.type === 'pointerup') {
      this.dx = event.screenX - this.start.screenX;
      this.dy = event.screenY - this.start.screenY;
      if (this.dx !== 0 || this.dy !== 0) this.moved = true;
    }
    const finished = event.type !== 'pointermove';
    if (this.moved) this.push({ dx: this.dx, dy: this.dy, finished });
    return finished;
  }

  // Settles when no request is in flight (for callers that wait for the drag to go quiet).
  settled(): Promise<void> {
    return this.idle;
  }

  private push(movement: Movement) {
    this.pending = movement;
    if (this.busy) return;
    this.busy = true;
    this.idle = this.sendPending().finally(() => {
      this.busy = false;
    });
  }

  private async sendPending() {
    const { direction, width, height, scale } = this.start;
    const position = await this.start.position.catch(() => null);
    if (!position) {
      this.pending = null;
      return;
    }
    while (this.pending) {
      const { dx, dy, finished } = this.pending;
      this.pending = null;
      const geometry = gripGeometry(direction, { width, height, scale, x: position.x, y: position.y }, dx, dy);
      await this.start.send({ ...geometry, finished }).catch(() => undefined);
    }
  }
}

// A press on a grip zone (or the panel's own corner grip) starts a drag on that element. Only the
// primary button inside the desktop program; the window's outer position is asked for at once and
// awaited only when the first request goes out.
export function startGripDrag(event: ReactPointerEvent<HTMLElement>, direction: GripDirection, services: GripWindow): void {
  if (event.button !== 0 || !services.available()) return;
  event.preventDefault();
  event.stopPropagation();
  const element = event.currentTarget;
  const drag = new GripDrag({
    direction,
    pointerId: event.pointerId,
    screenX: event.screenX,
    screenY: event.screenY,
    width: globalThis.innerWidth,
    height: globalThis.innerHeight,
    scale: globalThis.devicePixelRatio || 1,
    position: services.outerPosition(),
    send: services.resize,
  });
  try {
    element.setPointerCapture(event.pointerId);
  } catch {
    // Without the capture the drag still follows the pointer while it stays on the grip.
  }
  const listener = (next: Event) => {
    if (!drag.handle(next as PointerEvent)) return;
    for (const type of GRIP_DRAG_EVENTS) element.removeEventListener(type, listener);
  };
  for (const type of GRIP_DRAG_EVENTS) element.addEventListener(type, listener);
}

// The window services a drag needs, so that the page can hand in the framework's and tests a stand-in.
export interface GripWindow {
  available(): boolean;
  outerPosition(): Promise<{ x: number; y: number } | null>;
  resize(request: GripRequest): Promise<void>;
}
