// Our strips leave many rows of every frame empty (a perched fox shows its head and paws only: the
// lower half of a peeking frame is transparent), and a decoded strip costs its full height in
// memory all the same. A strip is kept as the band of rows that shows anything; the band is widened
// by one transparent block of rows on each side and starts on a block boundary, so a scaled or
// smoothed draw of the band samples the same pixels as a draw of the whole strip.
export const ROW_BLOCK = 8;

export interface RowBand {
  top: number;
  rows: number;
}

// `read(top, rows)` returns the RGBA bytes of `rows` full-width rows starting at `top`.
export type RowReader = (top: number, rows: number) => Uint8ClampedArray;

function blockShows(read: RowReader, top: number, height: number): boolean {
  const data = read(top, Math.min(ROW_BLOCK, height - top));
  for (let i = 3; i < data.length; i += 4) if (data[i] !== 0) return true;
  return false;
}

// The band of a `height`-row strip to keep; the whole strip where every row shows something or
// none does (nothing is gained, and an empty strip stays as it was).
export function visibleRowBand(read: RowReader, height: number): RowBand {
  const whole = { top: 0, rows: height };
  let first = 0;
  while (first < height && !blockShows(read, first, height)) first += ROW_BLOCK;
  if (first >= height) return whole;
  let last = Math.floor((height - 1) / ROW_BLOCK) * ROW_BLOCK;
  while (last > first && !blockShows(read, last, height)) last -= ROW_BLOCK;
  const top = Math.max(0, first - ROW_BLOCK);
  const end = Math.min(height, last + 2 * ROW_BLOCK);
  return { top, rows: end - top };
}
