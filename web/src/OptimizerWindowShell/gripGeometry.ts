// Where the window goes when one of its edges or corners is dragged: the opposite edge stays put.
// Sizes are logical pixels, positions physical ones (the framework's outer position).
export type GripDirection = 'North' | 'South' | 'West' | 'East' | 'NorthWest' | 'NorthEast' | 'SouthWest' | 'SouthEast';

export const MIN_WINDOW_WIDTH = 340;
export const MIN_WINDOW_HEIGHT = 280;

export interface GripBase {
  width: number;
  height: number;
  scale: number;
  x: number;
  y: number;
}

export interface GripRequest {
  x: number;
  y: number;
  width: number;
  // Null: this grip leaves the height to the back end.
  height: number | null;
  finished: boolean;
}

export function gripGeometry(direction: GripDirection, base: GripBase, dx: number, dy: number): Omit<GripRequest, 'finished'> {
  const west = direction.includes('West');
  const east = direction.includes('East');
  const north = direction.includes('North');
  const south = direction.includes('South');
  const widthChange = west ? -dx : east ? dx : 0;
  const heightChange = north ? -dy : dy;
  const width = Math.max(MIN_WINDOW_WIDTH, Math.round(base.width + widthChange));
  const height = north || south ? Math.max(MIN_WINDOW_HEIGHT, Math.round(base.height + heightChange)) : null;
  const x = west ? base.x + Math.round((base.width - width) * base.scale) : base.x;
  const y = north && height !== null ? base.y + Math.round((base.height - height) * base.scale) : base.y;
  return { x, y, width, height };
}
