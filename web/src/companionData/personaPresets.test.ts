import { describe, expect, it } from 'vitest';
import { validateCompanionProfile } from './companionValidator';
import { defaultCompanionProfile } from './defaultCompanionProfile';
import { getPersonaPreset, isPersonaPresetId, personaPresets, presetRuleWeight, type PersonaPreset } from './personaPresets';

function presetProfile(preset: PersonaPreset) {
  const { persona, dialogue } = preset;
  return JSON.stringify({ ...defaultCompanionProfile, persona, dialogue });
}

describe('persona presets', () => {
  it('lists the six presets in display order with their cards', () => {
    expect(personaPresets.map((p) => [p.id, p.badgeEmoji, p.accentHex, p.recommendedTempo])).toEqual([
      ['fox_gentle', '🦊', '#0EA5E9', 'balanced'],
      ['sharp_reviewer', '🖋\uFE0F', '#6366F1', 'balanced'],
      ['energetic_junior', '✨', '#F59E0B', 'lively'],
      ['guochao_keeper', '🍵', '#516F66', 'balanced'],
      ['minimal_hacker', '⌨\uFE0F', '#10B981', 'silent'],
      ['lazy_nightowl', '🌙', '#A855F7', 'balanced'],
    ]);
  });

  it.each([['nobody'], [''], ['FOX_GENTLE'], [null], [42]])('getPersonaPreset(%j) falls back to fox_gentle', (id) => {
    expect(getPersonaPreset(id).id).toBe('fox_gentle');
    expect(isPersonaPresetId(id)).toBe(false);
  });

  it('finds each preset by its exact id', () => {
    for (const preset of personaPresets) {
      expect(getPersonaPreset(preset.id)).toBe(preset);
      expect(isPersonaPresetId(preset.id)).toBe(true);
    }
  });

  it.each(personaPresets.map((p) => [p.id, p] as const))('%s with the built-in rules is a valid profile as it stands', (_id, preset) => {
    expect(() => validateCompanionProfile(presetProfile(preset))).not.toThrow();
  });

  it('fox_gentle carries the built-in persona and lines as copies', () => {
    const fox = getPersonaPreset('fox_gentle');
    expect(fox.persona).toEqual(defaultCompanionProfile.persona);
    expect(fox.dialogue).toEqual(defaultCompanionProfile.dialogue);
    expect(fox.dialogue).not.toBe(defaultCompanionProfile.dialogue);
  });

  it('builds 36 lines per other preset, ids prefix.scene.n, quiet times by scene', () => {
    for (const preset of personaPresets.slice(1)) {
      expect(preset.dialogue).toHaveLength(36);
      expect(preset.dialogue.every((line) => line.cooldownMs === 45_000 && line.weight === 1)).toBe(true);
    }
    const owl = getPersonaPreset('lazy_nightowl').dialogue;
    expect(owl[35].id).toBe('owl.leave.3');
    const quiet = (id: string) => owl.find((line) => line.id === id)?.minQuietMs;
    expect([quiet('owl.pause.1'), quiet('owl.idle.2'), quiet('owl.longIdle.3'), quiet('owl.night.3'), quiet('owl.tap.2')]).toEqual([
      1200, 10_000, 60_000, 14_000, 0,
    ]);
    expect(getPersonaPreset('sharp_reviewer').dialogue[0]).toEqual({
      id: 'sharp.arrive.1',
      scenes: ['arrive'],
      emotions: ['calm'],
      length: 'short',
      text: { 'zh-CN': '我就位了，直接说核心诉求。', en: "I'm perched. Lead with the real ask." },
      weight: 1,
      cooldownMs: 45_000,
      minQuietMs: 0,
    });
  });

  it.each([
    ['fox_gentle', 'arrive.settle', 7.8],
    ['fox_gentle', 'arrive.peek', 3.45],
    ['minimal_hacker', 'burst.spark', 0.9],
    ['guochao_keeper', 'sustain.steady', 6.75],
    ['lazy_nightowl', 'night.hush', 7.25],
    ['sharp_reviewer', 'burst.spark', 2.1],
  ])('under %s the rule %s weighs %s', (presetId, ruleId, weight) => {
    const rule = defaultCompanionProfile.rules.find((r) => r.id === ruleId)!;
    expect(presetRuleWeight(rule, getPersonaPreset(presetId))).toBe(weight);
  });
});
