import { describe, expect, it } from 'vitest';
import { ROW_BLOCK, visibleRowBand } from './visibleRows';

// A strip `width` pixels wide whose listed rows hold one visible pixel each (at the far right, so a
// reader that skips columns misses it); every other pixel is transparent.
function strip(width: number, height: number, visibleRows: number[]) {
  const data = new Uint8ClampedArray(width * height * 4);
  for (const row of visibleRows) data[(row * width + width - 1) * 4 + 3] = 1;
  const reads: Array<[number, number]> = [];
  const read = (top: number, rows: number) => {
    reads.push([top, rows]);
    return data.subarray(top * width * 4, (top + rows) * width * 4);
  };
  return { read, reads };
}

describe('visibleRowBand', () => {
  it.each([
    // [case, height, visible rows, band]
    ['content from the top, empty below: one empty block kept below', 220, [0, 101], { top: 0, rows: 112 }],
    ['content in the middle: a block kept on each side, starting on a block', 220, [37, 150], { top: 24, rows: 136 }],
    ['content reaching the last row: the band ends with the strip', 220, [60, 219], { top: 48, rows: 172 }],
    ['a last block shorter than the others', 221, [0, 220], { top: 0, rows: 221 }],
    ['a single visible row', 440, [200], { top: 192, rows: 24 }],
    ['every block shows something: the whole strip', 32, [1, 9, 17, 25], { top: 0, rows: 32 }],
    ['nothing visible: the whole strip as it was', 220, [], { top: 0, rows: 220 }],
    ['a strip shorter than a block', 5, [2], { top: 0, rows: 5 }],
  ])('%s', (_case, height, rows, band) => {
    const { read } = strip(4, height, rows);
    expect(visibleRowBand(read, height)).toEqual(band);
  });

  it('keeps every visible row and starts on a block boundary', () => {
    for (const rows of [[3], [8, 9], [63, 64], [100, 219], [0]]) {
      const { read } = strip(3, 220, rows);
      const band = visibleRowBand(read, 220);
      expect(band.top % ROW_BLOCK).toBe(0);
      for (const row of rows) expect(row >= band.top && row < band.top + band.rows).toBe(true);
    }
  });

  it('reads whole rows a block at a time and never past the strip', () => {
    const { read, reads } = strip(4, 221, [0, 101]);
    visibleRowBand(read, 221);
    for (const [top, rows] of reads) {
      expect(top % ROW_BLOCK).toBe(0);
      expect(top + rows).toBeLessThanOrEqual(221);
    }
    expect(reads[0]).toEqual([0, 8]);
    expect(reads[1]).toEqual([216, 5]);
  });
});
