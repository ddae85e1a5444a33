// The pages' rules for the user preferences record: every record the pages receive or send
// passes through `normaliseUserPreferences`. The back end normalises again on every save and its
// answer is adopted.
import { isPianoPieceId } from '../catalogues/pianoCatalogue';
import type { AudioSettings, ClientProfile, MagicOptimizeSettings, MagicOptimizeStats, OnboardingState, StoredUserPreferences } from './records';
import type { TypingToneMode } from '../host/records';

export const PREFERENCES_SCHEMA_VERSION = 2;
export const DEFAULT_MAGIC_SHORTCUT = 'Alt+E';
// The onboarding version the pages write (the back end writes its own program version).
export const PAGE_ONBOARDING_VERSION = '1.8.0';
const MAX_RIM_RATIOS = 64;
// The back end empties a longer address; the page does the same so that mirror and file agree.
const MAX_UPDATE_ENDPOINT_BYTES = 512;

type Json = Record<string, unknown>;

const isObject = (v: unknown): v is Json => typeof v === 'object' && v !== null && !Array.isArray(v);
const isFiniteNumber = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);
const bool = (v: unknown, fallback: boolean) => (typeof v === 'boolean' ? v : fallback);
const clamp = (v: number, low: number, high: number) => Math.min(high, Math.max(low, v));
const unit = (v: unknown, fallback: number) => (isFiniteNumber(v) ? clamp(v, 0, 1) : fallback);
const count = (v: unknown) => (isFiniteNumber(v) && v >= 0 ? Math.floor(v) : 0);
const nonBlank = (v: unknown, fallback: string) => (typeof v === 'string' && v.trim() ? v.trim() : fallback);
const oneOf = <T extends string>(v: unknown, kept: readonly T[], fallback: T): T =>
  kept.includes(v as T) ? (v as T) : fallback;

const TONE_MODES: readonly TypingToneMode[] = ['piano', 'music_box', 'chord_flow'];

function normaliseAudio(v: unknown): AudioSettings {
  const a = isObject(v) ? v : {};
  return {
    enabled: bool(a.enabled, true),
    typingSoundEnabled: bool(a.typingSoundEnabled, true),
    streamSoundEnabled: bool(a.streamSoundEnabled, false),
    typingToneMode: oneOf(a.typingToneMode, TONE_MODES, 'pebble'),
    pianoPiece: isPianoPieceId(a.pianoPiece) ? a.pianoPiece : 'fur_elise',
    typingVolume: unit(a.typingVolume, 0.42),
    interactionVolume: unit(a.interactionVolume, 0.58),
  };
}

function normaliseStats(v: unknown): MagicOptimizeStats {
  const s = isObject(v) ? v : {};
  return {
    exposures: count(s.exposures),
    triggered: count(s.triggered),
    succeeded: count(s.succeeded),
    fallbackCopied: count(s.fallbackCopied),
    undone: count(s.undone),
    autoMuted: count(s.autoMuted),
  };
}

function normaliseMagic(v: unknown): MagicOptimizeSettings {
  const m = isObject(v) ? v : {};
  return {
    enabled: bool(m.enabled, true),
    consentGranted: bool(m.consentGranted, false),
    idleThresholdSecs: isFiniteNumber(m.idleThresholdSecs) ? clamp(Math.round(m.idleThresholdSecs), 5, 30) : 10,
    shortcut: nonBlank(m.shortcut, DEFAULT_MAGIC_SHORTCUT),
    defaultRole: nonBlank(m.defaultRole, 'auto'),
    thinkingMode: oneOf(m.thinkingMode, ['direct', 'deep'] as const, 'auto'),
    triageMode: oneOf(m.triageMode, ['on', 'off'] as const, 'auto'),
    stats: normaliseStats(m.stats),
  };
}

export function normaliseOnboarding(v: unknown): OnboardingState {
  const o = isObject(v) ? v : {};
  return {
    status: oneOf(o.status, ['completed', 'skipped'] as const, 'pending'),
    completedVersion: typeof o.completedVersion === 'string' && o.completedVersion.trim() ? o.completedVersion.trim() : null,
    updatedAtMs: count(o.updatedAtMs),
  };
}

function utf8Length(text: string): number {
  return new TextEncoder().encode(text).length;
}

function normaliseUpdateEndpoint(v: unknown): string {
  if (typeof v !== 'string') return '';
  const trimmed = v.trim();
  if (utf8Length(trimmed) > MAX_UPDATE_ENDPOINT_BYTES) return '';
  return trimmed === '' || trimmed.toLowerCase().startsWith('https://') ? trimmed : '';
}

function normaliseRimRatios(v: unknown): Record<string, number> {
  const ratios: Record<string, number> = {};
  if (!isObject(v)) return ratios;
  let stored = 0;
  for (const [rawName, value] of Object.entries(v)) {
    if (stored >= MAX_RIM_RATIOS) break;
    const name = rawName.trim();
    if (!name || !isFiniteNumber(value)) continue;
    ratios[name] = clamp(value, 0, 1);
    stored++;
  }
  return ratios;
}

export function hasApiKey(profile: unknown): boolean {
  if (!isObject(profile) || !isObject(profile.modelSettings)) return false;
  const { deepseekApiKey, customApiKey } = profile.modelSettings;
  return [deepseekApiKey, customApiKey].some((key) => typeof key === 'string' && key.trim() !== '');
}

// The onboarding a user who already set up a key gets, so the first-run setup is not offered.
export function completedOnboarding(nowMs = Date.now()): OnboardingState {
  return { status: 'completed', completedVersion: PAGE_ONBOARDING_VERSION, updatedAtMs: Math.floor(nowMs) };
}

function isLegacy(record: Json): boolean {
  return !isFiniteNumber(record.schemaVersion) || record.schemaVersion < PREFERENCES_SCHEMA_VERSION;
}

export function normaliseUserPreferences(value: unknown): StoredUserPreferences {
  const r = isObject(value) ? value : {};
  const clientProfile = isObject(r.clientProfile) ? (r.clientProfile as ClientProfile) : null;
  const migrateOnboarding = isObject(value) && isLegacy(r) && !('onboarding' in r) && hasApiKey(clientProfile);
  return {
    schemaVersion: PREFERENCES_SCHEMA_VERSION,
    autoClearOnOpen: bool(r.autoClearOnOpen, true),
    agentBridgeEnabled: bool(r.agentBridgeEnabled, true),
    autoPerchEnabled: bool(r.autoPerchEnabled, true),
    audio: normaliseAudio(r.audio),
    magicOptimize: normaliseMagic(r.magicOptimize),
    onboarding: migrateOnboarding ? completedOnboarding() : normaliseOnboarding(r.onboarding),
    releaseChannel: r.releaseChannel === 'beta' ? 'beta' : 'stable',
    customUpdateEndpoint: normaliseUpdateEndpoint(r.customUpdateEndpoint),
    installClientId: typeof r.installClientId === 'string' ? r.installClientId.trim() : '',
    preferredRimRatios: normaliseRimRatios(r.preferredRimRatios),
    clientProfile,
  };
}
