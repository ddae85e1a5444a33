// Which chat-completions service the page calls and with which key: the stored record, its
// migration from the two older records, the resolved address, model and key, and the endpoint.
import { kBuiltinProviderBaseUrl, kDefaultModel } from 'virtual:prompt-texts';
import {
  hasBrowserStorage,
  isDesktopHost,
  readStoredJson,
  readStoredText,
  removeStoredText,
  writeStoredText,
} from '../host';
import { saveUserPreferencesWithOutcome } from '../userPreferences';

export interface ModelSettings {
  providerMode: 'deepseek' | 'custom';
  deepseekApiKey: string;
  customBaseUrl: string;
  customModelName: string;
  customApiKey: string;
}

export interface ResolvedModelSettings {
  apiBaseUrl: string;
  modelName: string;
  apiKey: string;
  isComplete: boolean;
}

export const MODEL_SETTINGS_KEY = 'pemo_model_settings_v3';
export const LEGACY_MODEL_SETTINGS_V2_KEY = 'pemo_model_settings_v2';
export const LEGACY_MODEL_SETTINGS_V1_KEY = 'pemo_model_settings_v1';
export const BUILTIN_BASE_URL = kBuiltinProviderBaseUrl;
export const BUILTIN_MODEL = kDefaultModel;

const BUILTIN_HOST = new URL(kBuiltinProviderBaseUrl).hostname;
// A provider older versions offered with a free model; such records held no key worth keeping.
const FORMER_PROVIDER_HOST = 'open.bigmodel.cn';
const CHAT_COMPLETIONS = '/chat/completions';

export const DEFAULT_MODEL_SETTINGS: ModelSettings = {
  providerMode: 'deepseek',
  deepseekApiKey: '',
  customBaseUrl: '',
  customModelName: '',
  customApiKey: '',
};

function trimmedText(value: unknown): string {
  return typeof value === 'string' ? value.trim() : '';
}

function isObject(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

// Any value into a record of the current shape (also used for the back end's copy).
export function normaliseModelSettings(value: unknown): ModelSettings {
  if (!isObject(value)) return { ...DEFAULT_MODEL_SETTINGS };
  return {
    providerMode: value.providerMode === 'custom' ? 'custom' : 'deepseek',
    deepseekApiKey: trimmedText(value.deepseekApiKey),
    customBaseUrl: trimmedText(value.customBaseUrl),
    customModelName: trimmedText(value.customModelName),
    customApiKey: trimmedText(value.customApiKey),
  };
}

export function migrateV2(record: Record<string, unknown>): ModelSettings {
  const base = trimmedText(record.apiBaseUrl);
  const model = trimmedText(record.modelName);
  const key = trimmedText(record.apiKey);
  if (base.includes(BUILTIN_HOST) || model === BUILTIN_MODEL) return { ...DEFAULT_MODEL_SETTINGS, deepseekApiKey: key };
  const placeholder =
    base === '' || base.startsWith('builtin://') || model === 'pemo-local-expert' || (base.includes(FORMER_PROVIDER_HOST) && model === 'glm-4-flash');
  if (placeholder) return { ...DEFAULT_MODEL_SETTINGS };
  return {
    providerMode: key ? 'custom' : 'deepseek',
    deepseekApiKey: '',
    customBaseUrl: base,
    customModelName: model,
    customApiKey: key,
  };
}

export interface LoadedModelSettings {
  settings: ModelSettings;
  // Older records whose key this load migrated but could not yet prove kept (desktop program:
  // until a save of the preferences carrying the key is accepted). They stay until then, so a
  // failed save loses nothing; removeLegacyModelRecords drops them.
  pendingLegacyKeys: string[];
}

function migrateLegacy(source: string, record: Record<string, unknown>): ModelSettings {
  if (source === LEGACY_MODEL_SETTINGS_V2_KEY) return migrateV2(record);
  return { ...DEFAULT_MODEL_SETTINGS, deepseekApiKey: trimmedText(record.apiKey) };
}

export function loadModelSettings(desktopHost: boolean): LoadedModelSettings {
  const fallback = { settings: { ...DEFAULT_MODEL_SETTINGS }, pendingLegacyKeys: [] };
  if (!hasBrowserStorage()) return fallback;
  if (readStoredText(MODEL_SETTINGS_KEY) !== null) {
    const stored = readStoredJson(MODEL_SETTINGS_KEY);
    return isObject(stored) ? { settings: normaliseModelSettings(stored), pendingLegacyKeys: [] } : fallback;
  }
  const legacyKeys = [LEGACY_MODEL_SETTINGS_V2_KEY, LEGACY_MODEL_SETTINGS_V1_KEY].filter((key) => readStoredText(key) !== null);
  if (legacyKeys.length === 0) return fallback;
  const record = readStoredJson(legacyKeys[0]);
  if (!isObject(record)) return fallback;
  const settings = migrateLegacy(legacyKeys[0], record);
  saveModelSettings(settings, desktopHost);
  if (!desktopHost && readStoredText(MODEL_SETTINGS_KEY) === JSON.stringify(settings)) {
    removeLegacyModelRecords(legacyKeys);
    return { settings, pendingLegacyKeys: [] };
  }
  return { settings, pendingLegacyKeys: legacyKeys };
}

export function removeLegacyModelRecords(keys: readonly string[]): void {
  for (const key of keys) removeStoredText(key);
}

// Saves the preferences; in the desktop program the older records whose key the record carries
// go only once the back end has accepted it. Answers the records still waiting (all of them after
// a refusal, so the next save tries again and a refused save loses no key).
export async function savePreferencesReleasingLegacyRecords(record: unknown, pendingLegacyKeys: readonly string[]): Promise<string[]> {
  const { refusal } = await saveUserPreferencesWithOutcome(record);
  if (refusal !== null || !isDesktopHost()) return [...pendingLegacyKeys];
  removeLegacyModelRecords(pendingLegacyKeys);
  return [];
}

// In the desktop program the keys live in the back end's vault and come back with the
// preferences, so the browser copy carries them blank.
export function saveModelSettings(settings: ModelSettings, desktopHost: boolean): void {
  const stored = desktopHost ? { ...settings, deepseekApiKey: '', customApiKey: '' } : settings;
  writeStoredText(MODEL_SETTINGS_KEY, JSON.stringify(stored));
}

// The back end's copy wins at start, except that a blank key slot there does not erase a key
// this load has just migrated from an older record (the vault never held it).
export function adoptHostModelSettings(host: unknown, loaded: LoadedModelSettings): ModelSettings {
  const settings = normaliseModelSettings(host);
  if (loaded.pendingLegacyKeys.length === 0) return settings;
  return {
    ...settings,
    deepseekApiKey: settings.deepseekApiKey || loaded.settings.deepseekApiKey,
    customApiKey: settings.customApiKey || loaded.settings.customApiKey,
  };
}

export function resolveModelSettings(settings: ModelSettings): ResolvedModelSettings {
  if (settings.providerMode === 'custom') {
    const apiBaseUrl = settings.customBaseUrl.trim();
    const modelName = settings.customModelName.trim();
    const apiKey = settings.customApiKey.trim();
    return { apiBaseUrl, modelName, apiKey, isComplete: apiBaseUrl !== '' && modelName !== '' && apiKey !== '' };
  }
  const apiKey = settings.deepseekApiKey.trim();
  return { apiBaseUrl: BUILTIN_BASE_URL, modelName: BUILTIN_MODEL, apiKey, isComplete: apiKey !== '' };
}

export function chatCompletionsEndpoint(baseUrl: string): string {
  const base = baseUrl.trim().replace(/\/+$/, '') || BUILTIN_BASE_URL;
  return base.endsWith(CHAT_COMPLETIONS) ? base : base + CHAT_COMPLETIONS;
}
