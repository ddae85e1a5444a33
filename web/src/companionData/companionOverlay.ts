// The user's overlay (companion.custom.json, version 2): everything changed about the character
// without writing a whole profile. The reader keeps what it can, falls back field by field, and
// reports every entry it has to drop, so nothing the user wrote vanishes unseen.
import {
  COMPANION_EMOTIONS,
  COMPANION_SCENES,
  isCompanionId,
  type BilingualText,
  type CompanionEmotion,
  type CompanionScene,
} from './companionProfile';
import { isPlainLine } from './companionValidator';
import { knownValues, type QuarantineEntry } from './dialoguePackFormat';
import {
  getPersonaPreset,
  isPersonaPresetId,
  TEMPO_MODES,
  type PersonaPresetId,
  type PersonaSliders,
  type TempoMode,
} from './personaPresets';

export const OVERLAY_SOURCE = 'companion.custom.json';

export const TIMING_GROUPS = ['arrival_leave', 'typing_flow', 'pause_think', 'break_care', 'late_night'] as const;
export type TimingGroup = (typeof TIMING_GROUPS)[number];
export const PINNED_LINE_FREQUENCIES = ['occasional', 'normal', 'signature'] as const;
export type PinnedLineFrequency = (typeof PINNED_LINE_FREQUENCIES)[number];

/** The scenes a pinned line speaks in when it names none of its own. */
export const timingGroupScenes: Readonly<Record<TimingGroup, readonly CompanionScene[]>> = Object.freeze({
  arrival_leave: ['arrive', 'leave'],
  typing_flow: ['tap', 'run', 'burst', 'sustain'],
  pause_think: ['pause', 'rest', 'idle'],
  break_care: ['break'],
  late_night: ['night', 'longIdle'],
});

export interface CustomPreset {
  id: string;
  basePresetId: PersonaPresetId;
  name: BilingualText;
  catchphrase: BilingualText;
  emoticons: boolean;
  sliders: PersonaSliders;
}

export interface PersonaOverrides {
  name?: BilingualText;
  catchphrase?: BilingualText;
  emoticons?: boolean;
  sliders?: PersonaSliders;
}

export interface PinnedLine {
  id: string;
  text: BilingualText;
  timingGroup: TimingGroup;
  scenes?: CompanionScene[];
  emotion: CompanionEmotion;
  frequency: PinnedLineFrequency;
  enabled: boolean;
}

export interface CompanionOverlay {
  version: 2;
  activePresetId: string;
  tempoMode: TempoMode;
  muteUntilMs: number | null;
  skinToneLinkEnabled: boolean;
  activePackIds: string[];
  customPresets: CustomPreset[];
  pinnedLines: PinnedLine[];
  mutedLineIds: string[];
  starredLineIds: string[];
  overrides?: PersonaOverrides;
}

export interface ParsedOverlay {
  overlay: CompanionOverlay;
  quarantined: QuarantineEntry[];
}

export const OVERLAY_CAPS = Object.freeze({ activePackIds: 24, customPresets: 24, pinnedLines: 128, lineIds: 512 });

export function defaultCompanionOverlay(): CompanionOverlay {
  return {
    version: 2,
    activePresetId: 'fox_gentle',
    tempoMode: 'balanced',
    muteUntilMs: null,
    skinToneLinkEnabled: true,
    activePackIds: [],
    customPresets: [],
    pinnedLines: [],
    mutedLineIds: [],
    starredLineIds: [],
  };
}

type Json = Record<string, unknown>;

function isRecord(value: unknown): value is Json {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

function cutCodePoints(text: string, cap: number): string {
  // A text of at most `cap` UTF-16 units has at most `cap` code points: nothing to cut.
  if (text.length <= cap) return text.trim();
  return Array.from(text).slice(0, cap).join('').trim();
}

/** Both languages of a text (one text serves both), cut to the caps, or undefined when unusable. */
export function normaliseBilingualText(value: unknown, zhCap = 160, enCap = 320): BilingualText | undefined {
  let zh = '';
  let en = '';
  if (typeof value === 'string') zh = en = value.trim();
  else if (isRecord(value)) {
    zh = typeof value['zh-CN'] === 'string' ? value['zh-CN'].trim() : '';
    en = typeof value.en === 'string' ? value.en.trim() : '';
    zh ||= en;
    en ||= zh;
  }
  if (!zh || !en) return undefined;
  zh = cutCodePoints(zh, zhCap);
  en = cutCodePoints(en, enCap);
  return isPlainLine(zh, zhCap) && isPlainLine(en, enCap) ? { 'zh-CN': zh, en } : undefined;
}

function sliderValue(value: unknown, fallback: number): number {
  return typeof value === 'number' && Number.isFinite(value) ? Math.min(1, Math.max(-1, value)) : fallback;
}

export function normaliseSliders(value: unknown, defaults: PersonaSliders): PersonaSliders {
  if (!isRecord(value)) return { ...defaults };
  return {
    sharpness: sliderValue(value.sharpness, defaults.sharpness),
    liveliness: sliderValue(value.liveliness, defaults.liveliness),
    verbosity: sliderValue(value.verbosity, defaults.verbosity),
  };
}

function capReport(what: string, cap: number): QuarantineEntry {
  return { source: OVERLAY_SOURCE, reason: `more than ${cap} ${what}; the rest are ignored` };
}

function readIdList(value: unknown, cap: number, what: string, reports: QuarantineEntry[]): string[] {
  if (!Array.isArray(value)) return [];
  const ids = [...new Set(value.filter((item): item is string => isCompanionId(item)))];
  if (ids.length > cap) reports.push(capReport(what, cap));
  return ids.slice(0, cap);
}

function readActivePresetId(value: unknown): string | undefined {
  if (typeof value !== 'string') return undefined;
  const trimmed = value.trim();
  return trimmed.length <= 64 ? trimmed : undefined;
}

function readCustomPreset(entry: Json, position: number): CustomPreset {
  const basePresetId = isPersonaPresetId(entry.basePresetId) ? entry.basePresetId : 'fox_gentle';
  const base = getPersonaPreset(basePresetId);
  return {
    id: isCompanionId(entry.id) ? entry.id : `custom.preset_${position + 1}`,
    basePresetId,
    name: normaliseBilingualText(entry.name, 48, 64) ?? { ...base.persona.name },
    catchphrase: normaliseBilingualText(entry.catchphrase, 160, 320) ?? { ...base.persona.voice.catchphrase },
    emoticons: typeof entry.emoticons === 'boolean' ? entry.emoticons : base.persona.voice.emoticons,
    sliders: normaliseSliders(entry.sliders, base.defaultSliders),
  };
}

function readCustomPresets(value: unknown, reports: QuarantineEntry[]): CustomPreset[] {
  if (!Array.isArray(value)) return [];
  if (value.length > OVERLAY_CAPS.customPresets) reports.push(capReport('custom presets', OVERLAY_CAPS.customPresets));
  return value
    .slice(0, OVERLAY_CAPS.customPresets)
    .flatMap((entry, position) => (isRecord(entry) ? [readCustomPreset(entry, position)] : []));
}

/** The built-in preset an override's sliders are measured against. */
export function overrideBasePresetId(activePresetId: string, customPresets: readonly CustomPreset[]): PersonaPresetId {
  if (isPersonaPresetId(activePresetId)) return activePresetId;
  return customPresets.find((preset) => preset.id === activePresetId)?.basePresetId ?? 'fox_gentle';
}

const isGiven = (value: unknown) => value !== undefined && value !== null && value !== '' && value !== false;

function readOverrides(value: unknown, base: PersonaPresetId): PersonaOverrides | undefined {
  if (!isRecord(value)) return undefined;
  const overrides: PersonaOverrides = {};
  const name = isGiven(value.name) ? normaliseBilingualText(value.name, 48, 64) : undefined;
  if (name) overrides.name = name;
  const catchphrase = isGiven(value.catchphrase) ? normaliseBilingualText(value.catchphrase, 160, 320) : undefined;
  if (catchphrase) overrides.catchphrase = catchphrase;
  if (typeof value.emoticons === 'boolean') overrides.emoticons = value.emoticons;
  if (isGiven(value.sliders)) overrides.sliders = normaliseSliders(value.sliders, getPersonaPreset(base).defaultSliders);
  return Object.keys(overrides).length > 0 ? overrides : undefined;
}

function oneOfOr<T extends string>(value: unknown, allowed: readonly T[], fallback: T): T {
  return typeof value === 'string' && (allowed as readonly string[]).includes(value) ? (value as T) : fallback;
}

function readPinnedLine(entry: Json, position: number): PinnedLine | QuarantineEntry {
  const id = isCompanionId(entry.id) ? entry.id : `user.pin_${position + 1}`;
  const text = normaliseBilingualText(entry.text, 160, 320);
  if (!text) return { source: OVERLAY_SOURCE, entryId: id, reason: 'custom line contains invalid or empty text' };
  const scenes = knownValues(entry.scenes, COMPANION_SCENES);
  return {
    id,
    text,
    timingGroup: oneOfOr(entry.timingGroup, TIMING_GROUPS, 'arrival_leave'),
    ...(scenes.length > 0 ? { scenes } : {}),
    emotion: oneOfOr(entry.emotion, COMPANION_EMOTIONS, 'calm'),
    frequency: oneOfOr(entry.frequency, PINNED_LINE_FREQUENCIES, 'normal'),
    enabled: typeof entry.enabled === 'boolean' ? entry.enabled : true,
  };
}

function readPinnedLines(value: unknown, reports: QuarantineEntry[]): PinnedLine[] {
  if (!Array.isArray(value)) return [];
  const lines: PinnedLine[] = [];
  value.slice(0, OVERLAY_CAPS.pinnedLines).forEach((entry, position) => {
    if (!isRecord(entry)) return;
    const line = readPinnedLine(entry, position);
    if ('reason' in line) reports.push(line);
    else lines.push(line);
  });
  if (value.length > OVERLAY_CAPS.pinnedLines) reports.push(capReport('pinned lines', OVERLAY_CAPS.pinnedLines));
  return lines;
}

/** Reads an overlay text (or nothing); never throws and always returns a complete overlay. */
export function parseCompanionOverlay(text?: string | null): ParsedOverlay {
  const overlay = defaultCompanionOverlay();
  const quarantined: QuarantineEntry[] = [];
  if (typeof text !== 'string' || text.trim() === '') return { overlay, quarantined };
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return { overlay, quarantined: [{ source: OVERLAY_SOURCE, reason: 'invalid JSON syntax' }] };
  }
  if (!isRecord(value)) return { overlay, quarantined: [{ source: OVERLAY_SOURCE, reason: 'root must be an object' }] };
  overlay.activePresetId = readActivePresetId(value.activePresetId) ?? overlay.activePresetId;
  overlay.tempoMode = oneOfOr(value.tempoMode, TEMPO_MODES, overlay.tempoMode);
  overlay.muteUntilMs = typeof value.muteUntilMs === 'number' && Number.isFinite(value.muteUntilMs) ? value.muteUntilMs : null;
  if (typeof value.skinToneLinkEnabled === 'boolean') overlay.skinToneLinkEnabled = value.skinToneLinkEnabled;
  overlay.activePackIds = readIdList(value.activePackIds, OVERLAY_CAPS.activePackIds, 'active packs', quarantined);
  overlay.customPresets = readCustomPresets(value.customPresets, quarantined);
  const overrides = readOverrides(value.overrides, overrideBasePresetId(overlay.activePresetId, overlay.customPresets));
  overlay.pinnedLines = readPinnedLines(value.pinnedLines, quarantined);
  overlay.mutedLineIds = readIdList(value.mutedLineIds, OVERLAY_CAPS.lineIds, 'muted lines', quarantined);
  overlay.starredLineIds = readIdList(value.starredLineIds, OVERLAY_CAPS.lineIds, 'starred lines', quarantined);
  if (overrides) overlay.overrides = overrides;
  return { overlay, quarantined };
}
