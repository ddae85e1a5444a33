import { describe, expect, it } from 'vitest';
import { CLIP_NAMES, clipSpecOf, isPerchedSheet } from './motionCatalogue';
import { faceLayout, headAnchorOf, layoutEntryOf, moodIndexOf } from './headAnchors';

describe('head anchors', () => {
  it('has one entry per frame for every clip of the table', () => {
    for (const clip of CLIP_NAMES) expect(faceLayout.clips[clip]?.length, clip).toBe(clipSpecOf(clip).frames);
  });

  it('uses the last entry past the end and the first for a negative frame', () => {
    const entries = faceLayout.clips.pat_single;
    expect(layoutEntryOf('pat_single', 99)).toEqual(entries[entries.length - 1]);
    expect(layoutEntryOf('pat_single', -3)).toEqual(entries[0]);
    expect(layoutEntryOf('pat_single', 2.9)).toEqual(entries[2]);
  });

  it('falls back without entries (custom art, unknown clips)', () => {
    expect(headAnchorOf(null, 0, false)).toEqual({ x: 94, y: 91, angleDeg: 2.6, clipY: 220 });
    expect(headAnchorOf('my_clip', 0, true)).toEqual({ x: 94, y: 140, angleDeg: 0.6, clipY: 177.5 });
  });

  it('never lets a perched strip draw the face below the rim: cut there, or the whole tile above it', () => {
    const lowestTileY = faceLayout.tile.h - faceLayout.tile.cy + 1.4;
    for (const clip of CLIP_NAMES.filter(isPerchedSheet)) {
      for (let frame = 0; frame < clipSpecOf(clip).frames; frame++) {
        const anchor = headAnchorOf(clip, frame, true);
        expect(Math.min(anchor.clipY, anchor.y + lowestTileY), `${clip} ${frame}`).toBeLessThanOrEqual(179.5);
      }
    }
  });

  it('lets the climb off the rim show more of the face frame by frame', () => {
    const lines = faceLayout.clips.peeking_to_dancing.map((e) => e[3] ?? 220);
    for (let i = 1; i < lines.length; i++) expect(lines[i]).toBeGreaterThanOrEqual(lines[i - 1]);
    expect(lines.at(-1)).toBe(220);
  });

  it('finds moods by tile index', () => {
    expect([moodIndexOf('calm'), moodIndexOf('sleepy'), moodIndexOf('grumpy'), moodIndexOf(null)]).toEqual([0, 5, -1, -1]);
  });
});
