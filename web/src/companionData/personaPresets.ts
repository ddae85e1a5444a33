// The six personalities of the character. They share the built-in timing, wall loops and
// reactions; each brings its own persona, reaction weights and lines (fox_gentle's are the
// built-in ones). The data lives in personaPresets.json; this file turns it into records.
import {
  COMPANION_SCENES,
  type BilingualText,
  type CompanionEmotion,
  type CompanionGesture,
  type CompanionPersona,
  type CompanionScene,
  type DialogueLine,
  type LineLength,
} from './companionProfile';
import { defaultCompanionProfile } from './defaultCompanionProfile';
import presetData from './personaPresets.json';
import type { SkinId } from '../catalogues/skins';

export const TEMPO_MODES = ['silent', 'balanced', 'lively'] as const;
export type TempoMode = (typeof TEMPO_MODES)[number];

export const PERSONA_PRESET_IDS = [
  'fox_gentle',
  'sharp_reviewer',
  'energetic_junior',
  'guochao_keeper',
  'minimal_hacker',
  'lazy_nightowl',
] as const;
export type PersonaPresetId = (typeof PERSONA_PRESET_IDS)[number];

export interface PersonaSliders {
  sharpness: number;
  liveliness: number;
  verbosity: number;
}

export interface PersonaPreset {
  id: PersonaPresetId;
  badgeEmoji: string;
  accentHex: string;
  title: BilingualText;
  subtitle: BilingualText;
  recommendedSkin: SkinId;
  recommendedTempo: TempoMode;
  defaultSliders: PersonaSliders;
  persona: CompanionPersona;
  ruleEmotionMultipliers: Partial<Record<CompanionEmotion, number>>;
  ruleGestureMultipliers: Partial<Record<CompanionGesture, number>>;
  dialogue: DialogueLine[];
}

const PRESET_LINE_LENGTHS: readonly LineLength[] = ['short', 'medium', 'long'];

// Quiet time before a preset line, by scene and by n = 1, 2, 3.
const PRESET_QUIET_MS: Partial<Record<CompanionScene, readonly number[]>> = {
  pause: [1200, 1500, 1800],
  idle: [9500, 10_000, 11_000],
  longIdle: [60_000, 60_000, 60_000],
  night: [10_000, 12_000, 14_000],
};

export function makePresetLine(
  id: string,
  scene: CompanionScene,
  emotions: CompanionEmotion[],
  length: LineLength,
  zh: string,
  en: string,
  minQuietMs = 0,
  cooldownMs = 45_000,
  weight = 1,
): DialogueLine {
  return { id, scenes: [scene], emotions, length, text: { 'zh-CN': zh, en }, weight, cooldownMs, minQuietMs };
}

type PresetRecord = (typeof presetData)[number];

function presetLines(prefix: string, rows: readonly (readonly string[])[]): DialogueLine[] {
  return rows.map(([emotions, zh, en], index) => {
    const scene = COMPANION_SCENES[Math.floor(index / 3)];
    const n = index % 3;
    const quiet = PRESET_QUIET_MS[scene]?.[n] ?? 0;
    const lineEmotions = emotions.split('+') as CompanionEmotion[];
    return makePresetLine(`${prefix}.${scene}.${n + 1}`, scene, lineEmotions, PRESET_LINE_LENGTHS[n], zh, en, quiet);
  });
}

function buildPreset(record: PresetRecord): PersonaPreset {
  const { linePrefix, lines, persona, ...card } = record;
  return {
    ...(card as Omit<PersonaPreset, 'persona' | 'dialogue'>),
    persona: structuredClone((persona ?? defaultCompanionProfile.persona) as CompanionPersona),
    dialogue:
      linePrefix && lines ? presetLines(linePrefix, lines) : structuredClone(defaultCompanionProfile.dialogue as DialogueLine[]),
  };
}

/** The six presets in display order; the first is the default. Never modified: copy before changing. */
export const personaPresets: readonly PersonaPreset[] = Object.freeze(presetData.map(buildPreset));

export function isPersonaPresetId(value: unknown): value is PersonaPresetId {
  return typeof value === 'string' && (PERSONA_PRESET_IDS as readonly string[]).includes(value);
}

/** The preset with exactly this id, or fox_gentle for anything else. */
export function getPersonaPreset(id: unknown): PersonaPreset {
  return personaPresets.find((preset) => preset.id === id) ?? personaPresets[0];
}

function roundTo3(value: number): number {
  return Math.round(value * 1000) / 1000;
}

/** A rule's weight under a preset: its emotion and gesture factors, three decimals, 0.01..999. */
export function presetRuleWeight(
  rule: { weight: number; emotion: CompanionEmotion; gesture: CompanionGesture },
  preset: PersonaPreset,
): number {
  const factor = (preset.ruleEmotionMultipliers[rule.emotion] ?? 1) * (preset.ruleGestureMultipliers[rule.gesture] ?? 1);
  return Math.min(999, Math.max(0.01, roundTo3(rule.weight * factor)));
}
