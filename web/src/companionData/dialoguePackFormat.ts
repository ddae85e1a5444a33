// Dialogue packs ("pemopack-v1"): extra bilingual lines, some only for certain days or hours.
// Pack files come from the user, so the parser keeps every usable entry and reports each one
// it drops; only a file that is damaged as a whole is refused.
import {
  COMPANION_EMOTIONS,
  COMPANION_SCENES,
  cutUtf16,
  isCompanionId,
  LINE_LENGTHS,
  exceedsUtf8Bytes,
  type CompanionEmotion,
  type CompanionScene,
  type LineLength,
} from './companionProfile';
import { activeSolarTerms, isSolarTermId, type SolarTermId } from './solarTerms';

export const PACK_FORMAT = 'pemopack-v1';
export const PACK_MAX_BYTES = 65_536;
const PACK_MAX_LINES = 256;
const WEEK_MS = 604_800_000;

export interface DialogueWhen {
  solarTerms?: SolarTermId[];
  weekdays?: number[];
  hourRange?: [number, number];
}

export interface PackLine {
  id: string;
  scenes: CompanionScene[];
  emotions: CompanionEmotion[];
  length?: LineLength;
  text: string | { 'zh-CN'?: string; en?: string };
  weight: number;
  cooldownMs: number;
  minQuietMs: number;
  when?: DialogueWhen;
}

export interface DialoguePack {
  format: typeof PACK_FORMAT;
  id: string;
  name: { 'zh-CN': string; en: string };
  description?: { 'zh-CN': string; en: string };
  author?: string;
  builtin: boolean;
  dialogue: PackLine[];
}

export interface QuarantineEntry {
  source: string;
  entryId?: string;
  reason: string;
}

export interface ParsedPack {
  pack: DialoguePack | null;
  quarantined: QuarantineEntry[];
}

export const PACK_TOO_LARGE = 'exceeds 64 KiB pack limit';

type Json = Record<string, unknown>;

function isRecord(value: unknown): value is Json {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

function trimmedText(value: unknown): string {
  return typeof value === 'string' ? value.trim() : '';
}

/** The known values of `allowed` in a file's array, each once, in first-seen order. */
export function knownValues<T extends string>(value: unknown, allowed: readonly T[]): T[] {
  if (!Array.isArray(value)) return [];
  const kept: T[] = [];
  for (const item of value) {
    if ((allowed as readonly unknown[]).includes(item) && !kept.includes(item as T)) kept.push(item as T);
  }
  return kept;
}

function packName(value: unknown, packId: string): DialoguePack['name'] {
  if (typeof value === 'string' && value.trim() !== '') {
    const name = cutUtf16(value.trim(), 48);
    return { 'zh-CN': name, en: name };
  }
  if (!isRecord(value)) return { 'zh-CN': packId, en: packId };
  const zh = trimmedText(value['zh-CN']);
  const en = trimmedText(value.en);
  return { 'zh-CN': cutUtf16(zh || en || packId, 48), en: cutUtf16(en || zh || packId, 64) };
}

function descriptionText(value: unknown): string {
  if (typeof value === 'string') return value;
  if (typeof value === 'number' || typeof value === 'boolean') return String(value);
  return '';
}

function packDescription(value: Json): DialoguePack['description'] {
  const pick = (first: unknown, second: unknown) => descriptionText(first ?? second ?? '');
  return {
    'zh-CN': cutUtf16(pick(value['zh-CN'], value.en), 160),
    en: cutUtf16(pick(value.en, value['zh-CN']), 240),
  };
}

function lineText(value: unknown): PackLine['text'] | null {
  if (typeof value === 'string') return value.trim() === '' ? null : value.trim();
  if (!isRecord(value)) return null;
  const text: { 'zh-CN'?: string; en?: string } = {};
  const zh = trimmedText(value['zh-CN']);
  const en = trimmedText(value.en);
  if (zh) text['zh-CN'] = zh;
  if (en) text.en = en;
  return zh || en ? text : null;
}

function isFinitePositive(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value) && value > 0;
}

function lineLength(value: unknown): LineLength | undefined {
  return typeof value === 'string' && (LINE_LENGTHS as readonly string[]).includes(value) ? (value as LineLength) : undefined;
}

function isWholeAtLeastZero(value: unknown): value is number {
  return typeof value === 'number' && Number.isInteger(value) && value >= 0;
}

function readWhen(value: unknown): DialogueWhen | undefined {
  if (!isRecord(value)) return undefined;
  const when: DialogueWhen = {};
  const terms = Array.isArray(value.solarTerms) ? value.solarTerms.filter(isSolarTermId) : [];
  if (terms.length > 0) when.solarTerms = terms;
  const isWeekday = (day: unknown): day is number => Number.isInteger(day) && (day as number) >= 0 && (day as number) <= 6;
  const days = Array.isArray(value.weekdays) ? value.weekdays.filter(isWeekday) : [];
  if (days.length > 0) when.weekdays = days;
  const range = value.hourRange;
  if (Array.isArray(range) && range.length === 2 && range.every((hour) => typeof hour === 'number')) {
    when.hourRange = [range[0], range[1]];
  }
  return Object.keys(when).length > 0 ? when : undefined;
}

function readLine(entry: Json, position: number, packId: string, source: string): PackLine | QuarantineEntry {
  const id = isCompanionId(entry.id) ? entry.id : `${packId}.line_${position + 1}`;
  const scenes = knownValues(entry.scenes, COMPANION_SCENES);
  const emotions = knownValues(entry.emotions, COMPANION_EMOTIONS);
  if (scenes.length === 0 || emotions.length === 0) return { source, entryId: id, reason: 'missing valid scenes or emotions' };
  const text = lineText(entry.text);
  if (text === null) return { source, entryId: id, reason: 'empty text' };
  const weight = isFinitePositive(entry.weight) ? Math.min(100, Math.max(0.05, entry.weight)) : 1.3;
  const cooldownMs = isWholeAtLeastZero(entry.cooldownMs) ? Math.min(WEEK_MS, entry.cooldownMs) : 600_000;
  const minQuietMs = isWholeAtLeastZero(entry.minQuietMs) ? entry.minQuietMs : 0;
  // Keys in the documented order, the optional length in its place (two literals: cheaper for
  // thousands of lines than building the record and reordering it).
  const length = lineLength(entry.length);
  const line: PackLine = length
    ? { id, scenes, emotions, length, text, weight, cooldownMs, minQuietMs }
    : { id, scenes, emotions, text, weight, cooldownMs, minQuietMs };
  const when = readWhen(entry.when);
  if (when) line.when = when;
  return line;
}

function refused(source: string, reason: string): ParsedPack {
  return { pack: null, quarantined: [{ source, reason }] };
}

/** Reads a pack file's text; never throws. `source` names the file in the reports. */
export function parseCompanionPack(text: unknown, source: string): ParsedPack {
  if (typeof text !== 'string' || exceedsUtf8Bytes(text, PACK_MAX_BYTES)) {
    return refused(source, PACK_TOO_LARGE);
  }
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return refused(source, 'invalid JSON syntax');
  }
  if (!isRecord(value) || value.format !== PACK_FORMAT || !isCompanionId(value.id, Infinity)) {
    return refused(source, 'missing format="pemopack-v1" or valid pack id');
  }
  const packId = value.id;
  const name = packName(value.name, packId);
  if (!Array.isArray(value.dialogue)) return refused(source, 'dialogue must be an array');
  const quarantined: QuarantineEntry[] = [];
  const dialogue: PackLine[] = [];
  value.dialogue.slice(0, PACK_MAX_LINES).forEach((entry: unknown, position: number) => {
    if (!isRecord(entry)) {
      quarantined.push({ source, entryId: `#${position}`, reason: 'entry is not an object' });
      return;
    }
    const line = readLine(entry, position, packId, source);
    if ('reason' in line) quarantined.push(line);
    else dialogue.push(line);
  });
  const pack: DialoguePack = { format: PACK_FORMAT, id: packId, name, builtin: false, dialogue };
  if (isRecord(value.description)) pack.description = packDescription(value.description);
  if (typeof value.author === 'string') pack.author = cutUtf16(value.author, 64);
  return { pack: orderPackKeys(pack), quarantined };
}

function orderPackKeys(pack: DialoguePack): DialoguePack {
  const { format, id, name, description, author, builtin, dialogue } = pack;
  return {
    format,
    id,
    name,
    ...(description ? { description } : {}),
    ...(author !== undefined ? { author } : {}),
    builtin,
    dialogue,
  };
}

/** Refuses a picked file before it is read whole, so a huge file cannot freeze the page. */
export function checkPackFileSize(file: { size: number }): string | null {
  return file.size > PACK_MAX_BYTES ? PACK_TOO_LARGE : null;
}

/** The hour test of a line's condition; a start after its end wraps past midnight. */
export function isHourInRange(hour: number, range: readonly [number, number]): boolean {
  const [start, end] = range;
  if (!Number.isFinite(hour) || hour < 0 || hour >= 24 || !Number.isFinite(start) || !Number.isFinite(end)) return false;
  if (start === end) return true;
  return start < end ? hour >= start && hour < end : hour >= start || hour < end;
}

/** Whether a line's condition holds at the local time of `moment`; no condition always holds. */
export function matchesWhen(when: DialogueWhen | undefined, moment: Date): boolean {
  if (!when) return true;
  if (when.solarTerms && when.solarTerms.length > 0) {
    const active = activeSolarTerms(moment);
    if (!when.solarTerms.some((id) => active.includes(id))) return false;
  }
  if (when.weekdays && when.weekdays.length > 0 && !when.weekdays.includes(moment.getDay())) return false;
  if (when.hourRange && !isHourInRange(moment.getHours(), when.hourRange)) return false;
  return true;
}
