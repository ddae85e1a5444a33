// Reads every line the program ships, the way a careful editor would: counts, lengths, repeats,
// catchphrases, names and kaomoji, so a later edit of the data cannot quietly break a voice.
import { describe, expect, it } from 'vitest';
import { COMPANION_SCENES, codePointLength, type DialogueLine } from './companionProfile';
import { isPlainLine } from './companionValidator';
import { defaultCompanionProfile } from './defaultCompanionProfile';
import { builtinDialoguePacks, skinDialoguePacks } from './builtinDialoguePacks';
import { personaPresets } from './personaPresets';

const LOCALES = ['zh-CN', 'en'] as const;
const KAOMOJI = /[｡•ᴗ✧≧▽≦ω･ㅂ◕ヮﾉﾟ˳ᗜˊˋ٩وヾ]|[:;=][-^]?[()DP]|\^[_-]\^/u;

const DEFAULT_CLASSES = {
  short: { 'zh-CN': [4, 6], en: [10, 23] },
  medium: { 'zh-CN': [9, 12], en: [31, 45] },
  long: { 'zh-CN': [18, 24], en: [61, 83] },
} as const;

const tables = [
  { name: 'default', lines: defaultCompanionProfile.dialogue, persona: defaultCompanionProfile.persona },
  ...personaPresets.slice(1).map((p) => ({ name: p.id, lines: p.dialogue, persona: p.persona })),
];

function repeatsWithinScene(lines: readonly DialogueLine[]): string[] {
  const seen = new Set<string>();
  const repeats: string[] = [];
  for (const line of lines) {
    for (const scene of line.scenes) {
      for (const locale of LOCALES) {
        const key = `${scene}/${locale}/${line.text[locale].trim().normalize('NFC')}`;
        if (seen.has(key)) repeats.push(`${line.id} ${locale}`);
        seen.add(key);
      }
    }
  }
  return repeats;
}

describe('every shipped line', () => {
  it.each(tables.map((t) => [t.name, t] as const))('%s: plain lines within maxChars, no repeat in a scene', (_name, table) => {
    for (const line of table.lines) {
      for (const locale of LOCALES) {
        const text = line.text[locale];
        expect(isPlainLine(text, table.persona.voice.maxChars[locale]), `${line.id} ${locale}`).toBe(true);
      }
    }
    expect(repeatsWithinScene(table.lines)).toEqual([]);
  });

  it('default lines: nine per scene, each in its length class', () => {
    const outside = defaultCompanionProfile.dialogue.flatMap((line) =>
      LOCALES.filter((locale) => {
        const [min, max] = DEFAULT_CLASSES[line.length][locale];
        const length = codePointLength(line.text[locale]);
        return length < min || length > max;
      }).map((locale) => `${line.id} ${locale}`),
    );
    expect(outside).toEqual([]);
    for (const scene of COMPANION_SCENES) {
      expect(defaultCompanionProfile.dialogue.filter((line) => line.scenes[0] === scene)).toHaveLength(9);
    }
    const light = defaultCompanionProfile.dialogue[6];
    expect(light.id).toBe('line.arrive.light');
    expect(codePointLength(light.text['zh-CN'])).toBeGreaterThanOrEqual(21);
  });

  it('preset lines grow longer from n = 1 to 3 in both languages', () => {
    const flat: string[] = [];
    for (const preset of personaPresets.slice(1)) {
      for (let index = 0; index < 36; index += 3) {
        const trio = preset.dialogue.slice(index, index + 3);
        for (const locale of LOCALES) {
          const [a, b, c] = trio.map((line) => codePointLength(line.text[locale]));
          if (!(a < b && b < c)) flat.push(`${trio[0].id} ${locale}`);
        }
      }
    }
    expect(flat).toEqual([]);
  });

  it('catchphrases appear exactly in the documented lines (ignoring case)', () => {
    const containing = [personaPresets[0], ...personaPresets.slice(1)].flatMap((preset) =>
      preset.dialogue.flatMap((line) =>
        LOCALES.filter((locale) =>
          line.text[locale].toLowerCase().includes(preset.persona.voice.catchphrase[locale].toLowerCase()),
        ).map((locale) => `${line.id} ${locale}`),
      ),
    );
    expect(containing.sort()).toEqual(
      [
        'line.arrive.ears zh-CN', 'line.arrive.ears en',
        'sharp.pause.3 zh-CN',
        'peppy.tap.3 zh-CN', 'peppy.tap.3 en',
        'scroll.arrive.1 zh-CN', 'scroll.arrive.1 en', 'scroll.sustain.3 en',
        'ops.arrive.2 zh-CN', 'ops.arrive.2 en',
        'owl.arrive.3 zh-CN', 'owl.arrive.3 en', 'owl.burst.3 zh-CN',
      ].sort(),
    );
  });

  it('only the peppy voice names 汀禾 / Pemo, in four lines, and only it uses kaomoji', () => {
    const presetLines = personaPresets.slice(1).flatMap((p) => p.dialogue);
    const naming = presetLines.filter((line) => line.text['zh-CN'].includes('汀禾') || line.text.en.includes('Pemo'));
    expect(naming.map((line) => line.id.split('.')[0])).toEqual(['peppy', 'peppy', 'peppy', 'peppy']);
    expect(naming.every((line) => line.text['zh-CN'].includes('汀禾') && line.text.en.includes('Pemo'))).toBe(true);
    const all = [...defaultCompanionProfile.dialogue, ...presetLines];
    const withKaomoji = all.filter((line) => LOCALES.some((locale) => KAOMOJI.test(line.text[locale])));
    expect(withKaomoji.every((line) => line.id.startsWith('peppy.'))).toBe(true);
    expect(withKaomoji.length).toBeGreaterThan(20);
    expect(personaPresets.filter((p) => p.persona.voice.emoticons).map((p) => p.id)).toEqual(['energetic_junior']);
  });

  it('pack lines: documented counts and ids, plain, within 27 / 75 code points, no repeat in a scene', () => {
    const packs = [...Object.values(skinDialoguePacks), ...builtinDialoguePacks];
    expect(packs.map((pack) => `${pack?.id} ${pack?.dialogue.length}`)).toEqual([
      'pack.skin_qingci 4', 'pack.skin_jinli 4', 'pack.skin_shanhai 4',
      'pack.guochao_elegance 12', 'pack.coder_shield 20', 'pack.eye_pomodoro 20', 'pack.seasonal_almanac 24',
    ]);
    const prefixes = ['pack.qingci', 'pack.jinli', 'pack.shanhai', 'guochao.pack.', 'pack.coder', 'pack.eye', 'pack.season'];
    packs.forEach((pack, index) => {
      const lines = pack?.dialogue ?? [];
      expect(lines.every((line) => line.id.startsWith(prefixes[index]))).toBe(true);
      expect(repeatsWithinScene(lines)).toEqual([]);
      for (const line of lines) {
        expect(isPlainLine(line.text['zh-CN'], 27), line.id).toBe(true);
        expect(isPlainLine(line.text.en, 75), line.id).toBe(true);
      }
    });
  });

  it('ops lines stay within 18 Chinese code points', () => {
    const ops = personaPresets.find((p) => p.id === 'minimal_hacker')!.dialogue;
    expect(ops.filter((line) => codePointLength(line.text['zh-CN']) > 18)).toEqual([]);
  });
});
