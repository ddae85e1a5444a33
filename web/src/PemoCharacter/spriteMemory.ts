// The decoded-sprite budget of one renderer and the sizes it reckons with. Sheets are decoded at
// drawing scale: at a backing-store ratio of 1 or less at half their stored size, else as stored.
import { clipSpecOf, FACE_SHEET_KEY, FRAME_HEIGHT_PX, FRAME_WIDTH_PX } from './motionCatalogue';

// Room for a skin's core strips as kept (their visible rows: about two thirds of the decoded
// pixels), the face sheet, the idle still and a few early strips.
export const SPRITE_MEMORY_LIMIT_BYTES = 36 * 1024 * 1024;
const FACE_SHEET_BYTES = 624 * 966 * 4;

interface CountedCache {
  readonly countedBytes: number;
}

export class SpriteMemoryBudget {
  private readonly caches = new Set<CountedCache>();

  constructor(readonly limitBytes: number = SPRITE_MEMORY_LIMIT_BYTES) {}

  register(cache: CountedCache): void {
    this.caches.add(cache);
  }

  unregister(cache: CountedCache): void {
    this.caches.delete(cache);
  }

  usedBytes(): number {
    let total = 0;
    for (const cache of this.caches) total += cache.countedBytes;
    return total;
  }
}

export function decodeScaleFor(backingRatio: number): number {
  return backingRatio <= 1 ? 0.5 : 1;
}

function clipOfSheetKey(key: string): string {
  const file = key.slice(key.lastIndexOf('/') + 1);
  return file.endsWith('.webp') ? file.slice(0, -'.webp'.length) : file;
}

// Before a sheet arrives its size is reckoned from the clip table; the face sheet keeps its stored
// size because its tiles are drawn at full resolution.
export function expectedSheetBytes(key: string, scale: number): number {
  if (key === FACE_SHEET_KEY) return FACE_SHEET_BYTES;
  return clipSpecOf(clipOfSheetKey(key)).frames * frameBytesAt(scale);
}

// One frame decoded at `scale`: the size of the idle still.
export function frameBytesAt(scale: number): number {
  return Math.round(FRAME_WIDTH_PX * scale) * Math.round(FRAME_HEIGHT_PX * scale) * 4;
}
