// The rules of the pack manager: the user's pinned lines, the overlay changes behind each button
// (refused at the overlay's caps rather than silently dropped), the shareable export pack, the
// pool filter and the texts of an import.
import {
  codePointLength,
  type BilingualText,
  type CompanionScene,
  isPlainLine,
  OVERLAY_CAPS,
  OVERLAY_SOURCE,
  PACK_FORMAT,
  timingGroupScenes,
  type CompanionEmotion,
  type CompanionOverlay,
  type DialogueLine,
  type DialoguePack,
  type PinnedLine,
  type PinnedLineFrequency,
  type QuarantineEntry,
  type TimingGroup,
} from '../companionData';
import { type Locale } from '../host';
import { type UiStrings } from '../i18n';

export const EXPORT_FILE_NAME = 'my_pemo_lines.pemopack.json';
export const EXPORT_PACK_ID = 'pack.my_pemo_lines';
const EXPORT_PACK_NAME = { 'zh-CN': '我的汀禾专属词包', en: 'My Custom Pemo Tone Pack' };
export const POOL_ROWS = 60;

export type PoolGroup = 'all' | TimingGroup;

// Longer lines fit in English; Chinese says as much in fewer characters.
export function pinnedLineLimit(locale: Locale): number {
  return locale === 'en' ? 140 : 64;
}

export interface PinnedLineChoice {
  timingGroup: TimingGroup;
  emotion: CompanionEmotion;
  frequency: PinnedLineFrequency;
}

// The text to pin, or the error to show under the composer.
export function checkPinnedLineText(lineText: string, locale: Locale, t: UiStrings): { text: string } | { error: string } {
  const text = lineText.trim();
  if (text === '') return { error: t.packManager.lineEmptyError };
  const limit = pinnedLineLimit(locale);
  if (!isPlainLine(text, limit)) return { error: t.packManager.lineInvalidError(limit) };
  return { text };
}

// One text serves both languages.
export function makePinnedLine(text: string, choice: PinnedLineChoice, nowMs: number): PinnedLine {
  return {
    id: `user.pin_${Math.floor(nowMs).toString(36)}`,
    text: { 'zh-CN': text, en: text },
    timingGroup: choice.timingGroup,
    emotion: choice.emotion,
    frequency: choice.frequency,
    enabled: true,
  };
}

// Each change is the overlay with one key replaced; null means the overlay is at its cap and the
// change is refused (the parser would otherwise drop the oldest entries unseen).
export function withPinnedLine(overlay: CompanionOverlay, line: PinnedLine): CompanionOverlay | null {
  if (overlay.pinnedLines.length >= OVERLAY_CAPS.pinnedLines) return null;
  return { ...overlay, pinnedLines: [line, ...overlay.pinnedLines] };
}

export function withoutPinnedLine(overlay: CompanionOverlay, id: string): CompanionOverlay {
  return { ...overlay, pinnedLines: overlay.pinnedLines.filter((line) => line.id !== id) };
}

function toggled(ids: readonly string[], id: string): string[] {
  return ids.includes(id) ? ids.filter((other) => other !== id) : [...ids, id];
}

export function withPackToggled(overlay: CompanionOverlay, packId: string): CompanionOverlay | null {
  if (!overlay.activePackIds.includes(packId) && overlay.activePackIds.length >= OVERLAY_CAPS.activePackIds) return null;
  return { ...overlay, activePackIds: toggled(overlay.activePackIds, packId) };
}

// An imported pack is switched on unless it already is.
export function withPackActive(overlay: CompanionOverlay, packId: string): CompanionOverlay | null {
  if (overlay.activePackIds.includes(packId)) return overlay;
  return withPackToggled(overlay, packId);
}

export function withStarToggled(overlay: CompanionOverlay, lineId: string): CompanionOverlay {
  return { ...overlay, starredLineIds: toggled(overlay.starredLineIds, lineId) };
}

export function withMuteToggled(overlay: CompanionOverlay, lineId: string): CompanionOverlay {
  return { ...overlay, mutedLineIds: toggled(overlay.mutedLineIds, lineId) };
}

export function withNothingMuted(overlay: CompanionOverlay): CompanionOverlay {
  return { ...overlay, mutedLineIds: [] };
}

export interface ExportPackLine {
  id: string;
  scenes: CompanionScene[];
  emotions: CompanionEmotion[];
  text: BilingualText;
  weight: number;
}

export interface ExportPack {
  format: typeof PACK_FORMAT;
  id: string;
  name: BilingualText;
  dialogue: ExportPackLine[];
}

// The pinned lines as a pack others can import.
export function buildExportPack(overlay: CompanionOverlay): ExportPack {
  return {
    format: PACK_FORMAT,
    id: EXPORT_PACK_ID,
    name: { ...EXPORT_PACK_NAME },
    dialogue: overlay.pinnedLines.map((line, position) => ({
      id: line.id || `custom.line_${position + 1}`,
      scenes: [...(line.scenes && line.scenes.length > 0 ? line.scenes : timingGroupScenes[line.timingGroup])],
      emotions: [line.emotion],
      text: line.text,
      weight: line.frequency === 'signature' ? 2 : 1.4,
    })),
  };
}

export function exportPackText(overlay: CompanionOverlay): string {
  return JSON.stringify(buildExportPack(overlay), null, 2);
}

// The file an imported pack is kept in: its id with anything outside [A-Za-z0-9._-] replaced.
export function packFileName(packId: string): string {
  return `${packId.replace(/[^A-Za-z0-9._-]/g, '_')}.pemopack.json`;
}

// The lines of the pool that match the group chip and the search text, in profile order.
export function filterPool(lines: readonly DialogueLine[], group: PoolGroup, query: string, locale: Locale): DialogueLine[] {
  const needle = query.trim().toLowerCase();
  const scenes = group === 'all' ? null : new Set<string>(timingGroupScenes[group]);
  return lines.filter(
    (line) =>
      (scenes === null || line.scenes.some((scene) => scenes.has(scene))) &&
      (needle === '' || line.text[locale].toLowerCase().includes(needle) || line.id.toLowerCase().includes(needle)),
  );
}

export function lineCounter(lineText: string, locale: Locale): string {
  return `${codePointLength(lineText.trim())}/${pinnedLineLimit(locale)}`;
}

export function invalidPackText(reason: string | undefined, t: UiStrings): string {
  return t.packManager.invalidPackPrefix + (reason || t.packManager.invalidPackFallback);
}

export function importedPackText(pack: DialoguePack, locale: Locale, t: UiStrings): string {
  return t.packManager.importedPack(pack.name[locale], pack.dialogue.length);
}

// The overlay entries the parser cut at a cap, as the cap texts the user can act on; they show
// before the next save drops those entries for good.
export function overlayCapNotices(quarantined: readonly QuarantineEntry[], t: UiStrings): string[] {
  const texts: Record<string, string> = {
    [`more than ${OVERLAY_CAPS.pinnedLines} pinned lines; the rest are ignored`]: t.pinnedLinesCapHint,
    [`more than ${OVERLAY_CAPS.activePackIds} active packs; the rest are ignored`]: t.packsCapHint,
    [`more than ${OVERLAY_CAPS.customPresets} custom presets; the rest are ignored`]: t.presetsCapHint,
  };
  return quarantined
    .filter((entry) => entry.source === OVERLAY_SOURCE && entry.reason.startsWith('more than '))
    .map((entry) => texts[entry.reason] ?? entry.reason);
}
