// What the companion card derives from the loaded overlay and what each of its changes writes:
// the persona in effect, the sliders, the catchphrase limit, the custom preset record.
import {
  codePointLength,
  getPersonaPreset,
  isPersonaPresetId,
  isPlainLine,
  OVERLAY_CAPS,
  type BilingualText,
  type CompanionBundle,
  type CompanionOverlay,
  type CustomPreset,
  type PersonaPreset,
  type PersonaSliders,
} from '../companionData';
import { type Locale } from '../host';
import { type SkinId } from '../catalogues';
import { type UiStrings } from '../i18n';

export const GUOCHAO_SKINS: readonly SkinId[] = ['qingci', 'jinli', 'shanhai'];
export const PAIRED_PRESET_ID = 'guochao_keeper';
export const MUTE_MS = 3_600_000;
export const PAIR_TOAST_MS = 5000;
const SNAP_DISTANCE = 0.04;
const PRESET_NAME_LIMIT = 24;

export const catchphraseLimit = (locale: Locale) => (locale === 'en' ? 96 : 38);

export function activeCustomPreset(overlay: CompanionOverlay): CustomPreset | null {
  return overlay.customPresets.find((preset) => preset.id === overlay.activePresetId) ?? null;
}

export function basePreset(overlay: CompanionOverlay): PersonaPreset {
  return getPersonaPreset(activeCustomPreset(overlay)?.basePresetId ?? overlay.activePresetId);
}

export function currentSliders(overlay: CompanionOverlay): PersonaSliders {
  return overlay.overrides?.sliders ?? activeCustomPreset(overlay)?.sliders ?? basePreset(overlay).defaultSliders;
}

export function isMuted(overlay: CompanionOverlay, now: number): boolean {
  const until = overlay.muteUntilMs;
  return typeof until === 'number' && Number.isFinite(until) && until > now;
}

export function sampleLine(bundle: CompanionBundle, index: number, locale: Locale): string {
  const lines = bundle.config.dialogue;
  if (lines.length === 0) return '';
  return lines[index % lines.length].text[locale];
}

// The skin-linked pack counts while the link is on and a Guochao skin is worn, even when the
// Guochao collection is also switched on by hand.
export function activePackCount(overlay: CompanionOverlay, skin: SkinId): number {
  return overlay.activePackIds.length + (overlay.skinToneLinkEnabled && GUOCHAO_SKINS.includes(skin) ? 1 : 0);
}

// A position within 0.04 of the preset's baseline snaps onto it; others keep two decimals.
export function sliderValue(value: number, baseline: number): number {
  if (Math.abs(value - baseline) <= SNAP_DISTANCE + 1e-9) return baseline;
  return Math.round(value * 100) / 100;
}

export type CatchphraseCommit = { kind: 'remove' } | { kind: 'refuse'; error: string } | { kind: 'set'; catchphrase: BilingualText };

export function commitCatchphrase(typed: string, assembled: BilingualText, locale: Locale, t: UiStrings): CatchphraseCommit {
  const text = typed.trim();
  if (text === '') return { kind: 'remove' };
  const limit = catchphraseLimit(locale);
  if (!isPlainLine(text, limit) || codePointLength(text) > limit) return { kind: 'refuse', error: t.companionCard.catchphraseError(limit) };
  return { kind: 'set', catchphrase: { ...assembled, [locale]: text } };
}

export type PresetSave = { kind: 'ignore' } | { kind: 'refuse'; error: string } | { kind: 'save'; overlay: CompanionOverlay; preset: CustomPreset };

// A new custom preset from what is in effect now; the overlay keeps at most 24 of them, so a 25th
// is refused with the cap text rather than dropped on the next read.
export function saveCustomPreset(bundle: CompanionBundle, typedName: string, now: number, t: UiStrings): PresetSave {
  const overlay = bundle.overlay;
  const base = basePreset(overlay);
  const name = typedName.trim() || t.companionCard.defaultPresetName(base.title['zh-CN'], base.title.en);
  if (!isPlainLine(name, PRESET_NAME_LIMIT)) return { kind: 'ignore' };
  if (overlay.customPresets.length >= OVERLAY_CAPS.customPresets) return { kind: 'refuse', error: t.presetsCapHint };
  const voice = bundle.config.persona.voice;
  const preset: CustomPreset = {
    id: `custom.p_${now.toString(36)}`,
    basePresetId: isPersonaPresetId(overlay.activePresetId) ? overlay.activePresetId : (activeCustomPreset(overlay)?.basePresetId ?? 'fox_gentle'),
    name: { 'zh-CN': name, en: name },
    catchphrase: { ...voice.catchphrase },
    emoticons: voice.emoticons,
    sliders: { ...currentSliders(overlay) },
  };
  return { kind: 'save', preset, overlay: changedOverlay(overlay, { activePresetId: preset.id, customPresets: [...overlay.customPresets, preset] }, true) };
}

// A copy of the overlay with some keys replaced and, when asked, the fine-tuning left out.
export function changedOverlay(overlay: CompanionOverlay, change: Partial<CompanionOverlay>, dropOverrides = false): CompanionOverlay {
  const next = { ...overlay, ...change };
  if (dropOverrides) delete next.overrides;
  return next;
}
