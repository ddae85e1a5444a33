import { describe, expect, it } from 'vitest';
import { builtinDialoguePacks, skinDialoguePacks } from './builtinDialoguePacks';
import { parseCompanionPack } from './dialoguePackFormat';
import { SOLAR_TERM_IDS } from './solarTerms';

const byId = Object.fromEntries(builtinDialoguePacks.map((pack) => [pack.id, pack]));
const line = (packId: string, id: string) => byId[packId].dialogue.find((l) => l.id === id);

describe('built-in dialogue packs', () => {
  it('lists the selectable packs in order and maps three skins to their micro-packs', () => {
    expect(builtinDialoguePacks.map((pack) => pack.id)).toEqual([
      'pack.guochao_elegance', 'pack.coder_shield', 'pack.eye_pomodoro', 'pack.seasonal_almanac',
    ]);
    expect(Object.entries(skinDialoguePacks).map(([skin, pack]) => `${skin} ${pack?.id}`)).toEqual([
      'qingci pack.skin_qingci', 'jinli pack.skin_jinli', 'shanhai pack.skin_shanhai',
    ]);
    expect([...builtinDialoguePacks, ...Object.values(skinDialoguePacks)].every((pack) => pack?.builtin && pack.format === 'pemopack-v1')).toBe(true);
  });

  it('keeps the quoted texts and columns', () => {
    expect(line('pack.coder_shield', 'pack.coder.14')).toEqual({
      id: 'pack.coder.14', scenes: ['break'], emotions: ['caring'], length: 'long',
      text: { 'zh-CN': '死磕四十五分钟啦，站起来接杯水，回来往往一眼看穿。', en: 'Forty-five minutes straight—grab water; fresh eyes spot bugs fast.' },
      weight: 1.55, cooldownMs: 900_000, minQuietMs: 0,
    });
    expect(line('pack.eye_pomodoro', 'pack.eye.06')).toMatchObject({ weight: 1.3, cooldownMs: 1_200_000, minQuietMs: 1800 });
    expect(line('pack.seasonal_almanac', 'pack.season.22')).toMatchObject({
      scenes: ['break', 'leave'], weight: 1.75, cooldownMs: 7_200_000, when: { weekdays: [5], hourRange: [17, 24] },
    });
    expect(skinDialoguePacks.jinli?.dialogue[2]).toMatchObject({ id: 'pack.jinli.03', scenes: ['night'], emotions: ['sleepy', 'calm'], weight: 1.5, minQuietMs: 12_000 });
  });

  it('repeats the twelve skin lines in the collection under ids of its own', () => {
    const skinLines = [skinDialoguePacks.qingci, skinDialoguePacks.jinli, skinDialoguePacks.shanhai].flatMap((p) => p?.dialogue ?? []);
    expect(byId['pack.guochao_elegance'].dialogue).toEqual(skinLines.map((l) => ({ ...l, id: `guochao.${l.id}` })));
  });

  it('covers all 24 solar terms with the first 16 calendar lines', () => {
    const lines = byId['pack.seasonal_almanac'].dialogue;
    const terms = lines.slice(0, 16).flatMap((l) => l.when?.solarTerms ?? []);
    expect([...terms].sort()).toEqual([...SOLAR_TERM_IDS].sort());
    expect(lines.slice(0, 16).every((l) => l.cooldownMs === 14_400_000)).toBe(true);
    expect(lines.slice(16).every((l) => l.cooldownMs === 7_200_000 && (l.when?.weekdays?.length ?? 0) > 0)).toBe(true);
  });

  it('reads back through the pack parser unchanged, as an exported file would', () => {
    for (const pack of builtinDialoguePacks) {
      const parsed = parseCompanionPack(JSON.stringify(pack), `${pack.id}.pemopack.json`);
      expect(parsed.quarantined).toEqual([]);
      expect(parsed.pack).toEqual({ ...pack, builtin: false });
    }
  });
});
