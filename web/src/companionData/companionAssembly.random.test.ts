// Random overlays, packs, skins and times: the assembly must always hand back a valid profile,
// except in the documented failures, which this file provokes on purpose.
import { describe, expect, it } from 'vitest';
import { assembleCompanionConfig } from './companionAssembly';
import { COMPANION_EMOTIONS, COMPANION_SCENES } from './companionProfile';
import { CompanionProfileError, validateCompanionProfile } from './companionValidator';
import { PERSONA_PRESET_IDS } from './personaPresets';
import { seededRandom } from '../shared/seededRandom';

function seeded(seed: number) {
  const next = seededRandom(seed);
  const pick = <T,>(items: readonly T[]): T => items[Math.floor(next() * items.length)];
  const some = <T,>(items: readonly T[], max: number): T[] => Array.from({ length: Math.floor(next() * (max + 1)) }, () => pick(items));
  return { next, pick, some };
}

const ODD_VALUES = [null, 0, -1, 1e308, '', ' ', 'x', '<b>', 'http://a.b', '🦊', [], {}, true, 'tap', 'calm', 'Lively', 1.5];
const TEXTS = ['晚安', 'Good night', ' spaced ', '', 'a\tb', '🦊 hi :-)', 'x'.repeat(400), { en: 'only en' }, { 'zh-CN': '只有中文' }, 'www.x', '<3 you'];
const SKINS = ['classic', 'qingci', 'jinli', 'shanhai', 'unknown'];
const PACKS = ['pack.guochao_elegance', 'pack.coder_shield', 'pack.eye_pomodoro', 'pack.seasonal_almanac', 'pack.skin_qingci', 'pack.r0', 'pack.r1'];

function randomLine(r: ReturnType<typeof seeded>, index: number) {
  return {
    ...(r.next() < 0.7 ? { id: r.pick([`l.${index}`, 'line.tap.heard', 'same', 'arrive.settle', r.pick(ODD_VALUES)]) } : {}),
    scenes: r.next() < 0.9 ? r.some([...COMPANION_SCENES, 'Tap', 5], 4) : r.pick(ODD_VALUES),
    emotions: r.next() < 0.9 ? r.some([...COMPANION_EMOTIONS, 'angry'], 3) : r.pick(ODD_VALUES),
    text: r.pick(TEXTS),
    ...(r.next() < 0.5 ? { weight: r.pick([0, 0.01, 5, 1000, -3, 'x']) } : {}),
    ...(r.next() < 0.5 ? { minQuietMs: r.pick([0, 651, 20_000, 1e9, 1.5]) } : {}),
    ...(r.next() < 0.3 ? { when: { weekdays: r.some([0, 3, 5, 7], 2), hourRange: r.pick([[8, 20], [22, 6], [1], 'x']) } } : {}),
  };
}

function randomOverlay(r: ReturnType<typeof seeded>) {
  return {
    activePresetId: r.pick([...PERSONA_PRESET_IDS, 'custom.a', 'FOX_GENTLE', ...ODD_VALUES]),
    tempoMode: r.pick(['silent', 'balanced', 'lively', ...ODD_VALUES]),
    muteUntilMs: r.pick([null, Date.UTC(2026, 0, 1), Date.UTC(2030, 0, 1), 'soon']),
    skinToneLinkEnabled: r.pick([true, false, 'yes']),
    activePackIds: r.some(PACKS, 5),
    customPresets: r.some([{ id: 'custom.a', basePresetId: r.pick(PERSONA_PRESET_IDS), name: r.pick(TEXTS), sliders: { sharpness: r.next() * 4 - 2 } }, 5], 2),
    pinnedLines: Array.from({ length: Math.floor(r.next() * 6) }, (_, i) => ({
      ...randomLine(r, i),
      timingGroup: r.pick(['typing_flow', 'late_night', 'break_care', 'nope']),
      emotion: r.pick([...COMPANION_EMOTIONS, 'angry']),
      frequency: r.pick(['occasional', 'signature', 'rare']),
      enabled: r.pick([true, false, 1]),
    })),
    mutedLineIds: r.some(['line.tap.heard', 'line.night.moon', 'l.1', 'pack.coder.01', 'sharp.tap.1'], 4),
    starredLineIds: r.some(['line.arrive.perch', 'l.0', 'pack.eye.11'], 2),
    overrides: r.pick([undefined, {}, { name: r.pick(TEXTS), emoticons: r.pick([true, 'no']), sliders: r.pick([5, { verbosity: 1 }]) }]),
  };
}

describe('assembly under random input', () => {
  it('always yields a valid profile for 300 seeded combinations', () => {
    const r = seeded(20261217);
    for (let round = 0; round < 300; round += 1) {
      const packs = ['pack.r0', 'pack.r1'].map((id) => ({
        filename: `${id}.pemopack.json`,
        content: r.next() < 0.85 ? JSON.stringify({ format: 'pemopack-v1', id, dialogue: Array.from({ length: 20 }, (_, i) => randomLine(r, i)) }) : '{bad',
      }));
      const overlay = r.next() < 0.9 ? JSON.stringify(randomOverlay(r)) : r.pick(['[]', '{', '', 'null']);
      const now = new Date(Date.UTC(2026, 0, 1) + Math.floor(r.next() * 366 * 86_400_000));
      const bundle = assembleCompanionConfig({
        now,
        activeSkin: r.pick(SKINS),
        snapshot: { stamp: 's', customOverlay: overlay, legacyOverride: null, externalPacks: packs, configDir: 'x' },
      });
      expect(() => validateCompanionProfile(JSON.stringify(bundle.config)), `round ${round}`).not.toThrow();
    }
  });

  it('fails, as documented, when a fallback pack line id exceeds 64 characters', () => {
    const id = `pack.${'x'.repeat(55)}`; // 60 characters: still a valid active pack id
    const content = JSON.stringify({ format: 'pemopack-v1', id, dialogue: [{ scenes: ['tap'], emotions: ['calm'], text: 'Long id' }] });
    const run = () =>
      assembleCompanionConfig({
        snapshot: { stamp: 's', customOverlay: JSON.stringify({ activePackIds: [id] }), legacyOverride: null, externalPacks: [{ filename: 'p.pemopack.json', content }], configDir: 'x' },
      });
    expect(run).toThrow(CompanionProfileError);
    expect(run).toThrow(/must be a short identifier/);
  });

  it('fails, as documented, when the lines covering a scene fall past the 1,024 cut', () => {
    const files = ['a', 'b', 'c', 'd', 'e'].map((name) => ({
      filename: `${name}.pemopack.json`,
      content: JSON.stringify({
        format: 'pemopack-v1',
        id: `pack.${name}`,
        dialogue: Array.from({ length: 256 }, (_, i) => ({ id: `${name}.${i}`, scenes: ['tap'], emotions: ['curious', 'calm'], text: `${name} ${i}` })),
      }),
    }));
    const overlay = JSON.stringify({ activePackIds: files.map((f) => f.filename.replace('.pemopack.json', '')).map((n) => `pack.${n}`) });
    expect(() =>
      assembleCompanionConfig({ snapshot: { stamp: 's', customOverlay: overlay, legacyOverride: null, externalPacks: files, configDir: 'x' } }),
    ).toThrow(/requires dialogue for scene arrive/);
  });
});
