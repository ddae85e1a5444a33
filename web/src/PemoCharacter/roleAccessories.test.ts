import { describe, expect, it } from 'vitest';
import { boundsOf, RecordingContext } from '../testing/recordingCanvas';
import { drawAccessories } from './EffectsPainter';
import { accessoryOf, type AccessoryScene } from './roleAccessories';

// Each role with a colour only its own pair draws.
const OWN_LOOKS = [
  ['software_architect', '#38BDF8'],
  ['official_document', '#DC2626'],
  ['copywriting_strategist', '#F59E0B'],
  ['image_generator', '#F472B6'],
  ['video_generator', '#06B6D4'],
  ['research_analyst', '#047857'],
  ['visual_director', '#3B334A'],
  ['product_manager', '#2563EB'],
] as const;
const ACCENT = '#EC4899';
const ACCENT_RGBA = 'rgba(236, 72, 153, 1)';
const HALO_TWINKLE = '#FEF08A';

function scene(t: number, perched: boolean): AccessoryScene {
  return { t, twinkle: 0.75 + 0.25 * Math.sin(t * 0.006), bob: (perched ? 124 : 112) + 2.4 * Math.sin(t * 0.0034), perched, accent: [236, 72, 153] };
}

function draw(roleId: string, head: { x: number; y: number; angleDeg: number; clipY: number }, level = 1, t = 1000) {
  const recorder = new RecordingContext();
  drawAccessories(recorder.asContext(), t, level, head, head.y > 120, 0, 0, { id: roleId, accentHex: ACCENT });
  return recorder.marks;
}

const STANDING = { x: 94, y: 91, angleDeg: 2.6, clipY: 220 };
const PERCHED = { x: 94, y: 140, angleDeg: 0.6, clipY: 177.5 };
// Moments that swing the bob, the rocking and the orbits to their extremes.
const MOMENTS = [0, 462, 924, 1386, 2310, 5000];

describe('role accessories', () => {
  it.each(OWN_LOOKS)('%s wears its own pair (%s) and no halo', (roleId, colour) => {
    const marks = draw(roleId, STANDING);
    expect(marks.some((m) => m.style === colour)).toBe(true);
    expect(marks.some((m) => m.style === HALO_TWINKLE)).toBe(false);
  });

  it.each(['general_structurer', 'custom_1734420000000', 'constructor', 'toString', ''])(
    'role %j wears the halo and the accent gem',
    (roleId) => {
      const marks = draw(roleId, STANDING);
      expect(marks.filter((m) => m.kind === 'stroke').map((m) => m.style)).toEqual([ACCENT_RGBA, '#FDE047']);
      expect(marks.some((m) => m.kind === 'fill' && m.style === ACCENT_RGBA)).toBe(true);
      expect(marks.some((m) => m.style === HALO_TWINKLE)).toBe(true);
    },
  );

  it.each([...OWN_LOOKS.map(([id]) => id), 'general_structurer'])('%s keeps its side prop on the stage, above the rim when perched', (roleId) => {
    for (const perched of [false, true]) {
      for (const t of MOMENTS) {
        const recorder = new RecordingContext();
        accessoryOf(roleId).side(recorder.asContext(), scene(t, perched));
        const box = boundsOf(recorder.marks);
        expect(box.left).toBeGreaterThanOrEqual(0);
        expect(box.right).toBeLessThanOrEqual(180);
        expect(box.top).toBeGreaterThanOrEqual(0);
        expect(box.bottom).toBeLessThanOrEqual(perched ? 177.5 : 220);
      }
    }
  });

  it.each([...OWN_LOOKS.map(([id]) => id), 'general_structurer'])('%s keeps its head item around the head', (roleId) => {
    const recorder = new RecordingContext();
    accessoryOf(roleId).head(recorder.asContext(), scene(777, false));
    const box = boundsOf(recorder.marks);
    expect(box.left).toBeGreaterThanOrEqual(-36);
    expect(box.right).toBeLessThanOrEqual(36);
    expect(box.top).toBeGreaterThanOrEqual(-48);
    expect(box.bottom).toBeLessThanOrEqual(31);
  });

  it('the head item follows the head anchor while the side prop stays where it is', () => {
    for (const [roleId] of OWN_LOOKS) {
      const headMarks = new RecordingContext();
      accessoryOf(roleId).head(headMarks.asContext(), scene(1000, false));
      const count = headMarks.marks.length;
      const here = draw(roleId, { ...STANDING, angleDeg: 0 });
      const moved = draw(roleId, { x: 104, y: 111, angleDeg: 0, clipY: 220 });
      expect(moved).toHaveLength(here.length);
      here.forEach((mark, i) => {
        const [dx, dy] = i < count ? [10, 20] : [0, 0];
        mark.points.forEach(([x, y], j) => {
          expect(moved[i].points[j][0]).toBeCloseTo(x + dx, 6);
          expect(moved[i].points[j][1]).toBeCloseTo(y + dy, 6);
        });
      });
    }
  });

  it('draws at the showcase level and nothing at 0.02 or below', () => {
    expect(draw('software_architect', STANDING, 0.02)).toHaveLength(0);
    const marks = draw('software_architect', PERCHED, 0.5);
    expect(marks.length).toBeGreaterThan(0);
    expect(marks.every((m) => m.alpha === 0.5)).toBe(true);
  });
});
