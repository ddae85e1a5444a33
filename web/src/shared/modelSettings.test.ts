import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installFakeHost, removeWindow } from '../testing/fakeHost';
import { installMemoryStorage, removeStorage } from '../testing/memoryStorage';
import {
  BUILTIN_BASE_URL,
  DEFAULT_MODEL_SETTINGS,
  LEGACY_MODEL_SETTINGS_V1_KEY,
  LEGACY_MODEL_SETTINGS_V2_KEY,
  MODEL_SETTINGS_KEY,
  adoptHostModelSettings,
  chatCompletionsEndpoint,
  loadModelSettings,
  migrateV2,
  removeLegacyModelRecords,
  resolveModelSettings,
  saveModelSettings,
  savePreferencesReleasingLegacyRecords,
} from './modelSettings';

describe('endpoint', () => {
  it.each([
    ['https://api.example.com/v1', 'https://api.example.com/v1/chat/completions'],
    ['https://api.example.com/v1/', 'https://api.example.com/v1/chat/completions'],
    [' https://api.example.com/v1/// ', 'https://api.example.com/v1/chat/completions'],
    ['https://api.example.com/v1/chat/completions', 'https://api.example.com/v1/chat/completions'],
    ['https://api.example.com/v1/chat/completions/', 'https://api.example.com/v1/chat/completions'],
    ['   ', `${BUILTIN_BASE_URL}/chat/completions`],
    ['', `${BUILTIN_BASE_URL}/chat/completions`],
  ])('%j', (base, endpoint) => expect(chatCompletionsEndpoint(base)).toBe(endpoint));
  it('the built-in address is the build setting both sides read, over https', () => {
    expect(BUILTIN_BASE_URL).toBe('https://api.deepseek.com');
  });
});

describe('resolve', () => {
  const custom = { ...DEFAULT_MODEL_SETTINGS, providerMode: 'custom' as const, customBaseUrl: ' https://x/v1 ', customModelName: 'm', customApiKey: 'k' };
  it.each([
    ['built-in with key', { ...DEFAULT_MODEL_SETTINGS, deepseekApiKey: ' sk ' }, { apiBaseUrl: BUILTIN_BASE_URL, modelName: 'deepseek-flash', apiKey: 'sk', isComplete: true }],
    ['built-in without key', DEFAULT_MODEL_SETTINGS, { apiBaseUrl: BUILTIN_BASE_URL, modelName: 'deepseek-flash', apiKey: '', isComplete: false }],
    ['custom complete', custom, { apiBaseUrl: 'https://x/v1', modelName: 'm', apiKey: 'k', isComplete: true }],
    ['custom without base', { ...custom, customBaseUrl: ' ' }, { apiBaseUrl: '', modelName: 'm', apiKey: 'k', isComplete: false }],
    ['custom without model', { ...custom, customModelName: '' }, { apiBaseUrl: 'https://x/v1', modelName: '', apiKey: 'k', isComplete: false }],
    ['custom without key', { ...custom, customApiKey: '' }, { apiBaseUrl: 'https://x/v1', modelName: 'm', apiKey: '', isComplete: false }],
  ])('%s', (_name, settings, resolved) => expect(resolveModelSettings(settings)).toEqual(resolved));
});

describe('v2 migration', () => {
  const builtIn = { ...DEFAULT_MODEL_SETTINGS };
  it.each([
    ['built-in host keeps its key', { apiBaseUrl: 'https://api.deepseek.com/v1', modelName: 'x', apiKey: ' sk ' }, { ...builtIn, deepseekApiKey: 'sk' }],
    ['built-in model keeps its key', { apiBaseUrl: 'https://other', modelName: 'deepseek-flash', apiKey: 'sk' }, { ...builtIn, deepseekApiKey: 'sk' }],
    ['placeholder model loses its key', { apiBaseUrl: 'https://x', modelName: 'pemo-local-expert', apiKey: 'sk' }, builtIn],
    ['empty base loses its key', { apiBaseUrl: '', modelName: 'gpt', apiKey: 'sk' }, builtIn],
    ['builtin:// base loses its key', { apiBaseUrl: 'builtin://local', modelName: 'gpt', apiKey: 'sk' }, builtIn],
    ['former provider with its free model', { apiBaseUrl: 'https://open.bigmodel.cn/api/paas/v4', modelName: 'glm-4-flash', apiKey: 'sk' }, builtIn],
    ['custom service with key', { apiBaseUrl: 'https://x/v1', modelName: 'gpt', apiKey: 'k' }, { providerMode: 'custom', deepseekApiKey: '', customBaseUrl: 'https://x/v1', customModelName: 'gpt', customApiKey: 'k' }],
    ['custom service without key stays built-in', { apiBaseUrl: 'https://x/v1', modelName: 'gpt' }, { providerMode: 'deepseek', deepseekApiKey: '', customBaseUrl: 'https://x/v1', customModelName: 'gpt', customApiKey: '' }],
    ['non-text fields read as empty', { apiBaseUrl: 7, modelName: null, apiKey: ['k'] }, builtIn],
  ])('%s', (_name, record, settings) => expect(migrateV2(record as Record<string, unknown>)).toEqual(settings));
});

describe('load and save', () => {
  let storage: Storage;
  beforeEach(() => {
    storage = installMemoryStorage();
  });
  afterEach(() => removeStorage());

  it('no storage gives the defaults', () => {
    removeStorage();
    expect(loadModelSettings(false)).toEqual({ settings: DEFAULT_MODEL_SETTINGS, pendingLegacyKeys: [] });
  });

  it('v3 is read and normalised; providerMode is custom only when exactly "custom"', () => {
    storage.setItem(MODEL_SETTINGS_KEY, JSON.stringify({ providerMode: 'Custom', deepseekApiKey: ' a ', customBaseUrl: 3 }));
    expect(loadModelSettings(false).settings).toEqual({ ...DEFAULT_MODEL_SETTINGS, deepseekApiKey: 'a' });
  });

  it.each(['not json', '[1]', 'null'])('an unreadable v3 record %j gives the defaults and stays stored', (text) => {
    storage.setItem(MODEL_SETTINGS_KEY, text);
    storage.setItem(LEGACY_MODEL_SETTINGS_V1_KEY, JSON.stringify({ apiKey: 'old' }));
    expect(loadModelSettings(false).settings).toEqual(DEFAULT_MODEL_SETTINGS);
    expect(storage.getItem(MODEL_SETTINGS_KEY)).toBe(text);
  });

  it('plain browser: a v1 key is migrated, written to v3 and the old records are removed', () => {
    storage.setItem(LEGACY_MODEL_SETTINGS_V1_KEY, JSON.stringify({ apiKey: ' sk-old ' }));
    const loaded = loadModelSettings(false);
    expect(loaded).toEqual({ settings: { ...DEFAULT_MODEL_SETTINGS, deepseekApiKey: 'sk-old' }, pendingLegacyKeys: [] });
    expect(JSON.parse(storage.getItem(MODEL_SETTINGS_KEY)!).deepseekApiKey).toBe('sk-old');
    expect(storage.getItem(LEGACY_MODEL_SETTINGS_V1_KEY)).toBeNull();
  });

  it('v2 wins over v1, and both go once v3 holds the key', () => {
    storage.setItem(LEGACY_MODEL_SETTINGS_V2_KEY, JSON.stringify({ apiBaseUrl: 'https://x/v1', modelName: 'gpt', apiKey: 'k2' }));
    storage.setItem(LEGACY_MODEL_SETTINGS_V1_KEY, JSON.stringify({ apiKey: 'k1' }));
    expect(loadModelSettings(false).settings.customApiKey).toBe('k2');
    expect(storage.getItem(LEGACY_MODEL_SETTINGS_V2_KEY)).toBeNull();
    expect(storage.getItem(LEGACY_MODEL_SETTINGS_V1_KEY)).toBeNull();
  });

  it('plain browser: when v3 cannot be written the old record stays', () => {
    storage.setItem(LEGACY_MODEL_SETTINGS_V1_KEY, JSON.stringify({ apiKey: 'sk-old' }));
    const write = storage.setItem.bind(storage);
    storage.setItem = (key, value) => {
      if (key === MODEL_SETTINGS_KEY) throw new DOMException('quota exceeded', 'QuotaExceededError');
      write(key, value);
    };
    expect(loadModelSettings(false).pendingLegacyKeys).toEqual([LEGACY_MODEL_SETTINGS_V1_KEY]);
    expect(storage.getItem(LEGACY_MODEL_SETTINGS_V1_KEY)).not.toBeNull();
  });

  it('desktop program: v3 is written without keys and the old record stays until the host keeps the key', () => {
    storage.setItem(LEGACY_MODEL_SETTINGS_V1_KEY, JSON.stringify({ apiKey: 'sk-old' }));
    const loaded = loadModelSettings(true);
    expect(loaded.settings.deepseekApiKey).toBe('sk-old');
    expect(loaded.pendingLegacyKeys).toEqual([LEGACY_MODEL_SETTINGS_V1_KEY]);
    expect(JSON.parse(storage.getItem(MODEL_SETTINGS_KEY)!).deepseekApiKey).toBe('');
    expect(storage.getItem(LEGACY_MODEL_SETTINGS_V1_KEY)).not.toBeNull();
    // A blank key slot in the back end's profile does not erase the migrated key.
    expect(adoptHostModelSettings({ providerMode: 'deepseek', deepseekApiKey: '' }, loaded).deepseekApiKey).toBe('sk-old');
    expect(adoptHostModelSettings({ deepseekApiKey: 'vault' }, loaded).deepseekApiKey).toBe('vault');
    removeLegacyModelRecords(loaded.pendingLegacyKeys);
    expect(storage.getItem(LEGACY_MODEL_SETTINGS_V1_KEY)).toBeNull();
  });

  it('without a migration the back end copy wins whole', () => {
    expect(adoptHostModelSettings({ deepseekApiKey: '' }, { settings: { ...DEFAULT_MODEL_SETTINGS, deepseekApiKey: 'page' }, pendingLegacyKeys: [] }).deepseekApiKey).toBe('');
  });

  it('save: whole in a plain browser, keys blank in the desktop program', () => {
    const settings = { ...DEFAULT_MODEL_SETTINGS, deepseekApiKey: 'a', customApiKey: 'b', customBaseUrl: 'https://x' };
    saveModelSettings(settings, false);
    expect(JSON.parse(storage.getItem(MODEL_SETTINGS_KEY)!)).toEqual(settings);
    saveModelSettings(settings, true);
    expect(JSON.parse(storage.getItem(MODEL_SETTINGS_KEY)!)).toEqual({ ...settings, deepseekApiKey: '', customApiKey: '' });
  });
});

describe('older records after a preferences save', () => {
  const record = { clientProfile: { modelSettings: { ...DEFAULT_MODEL_SETTINGS, deepseekApiKey: 'sk-old' } } };
  const pending = [LEGACY_MODEL_SETTINGS_V2_KEY, LEGACY_MODEL_SETTINGS_V1_KEY];
  let storage: Storage;
  beforeEach(() => {
    storage = installMemoryStorage();
    storage.setItem(LEGACY_MODEL_SETTINGS_V2_KEY, JSON.stringify({ apiBaseUrl: 'https://api.deepseek.com', apiKey: 'sk-old' }));
    storage.setItem(LEGACY_MODEL_SETTINGS_V1_KEY, JSON.stringify({ apiKey: 'sk-old' }));
  });
  afterEach(() => {
    removeWindow();
    removeStorage();
  });

  it.each([
    ['the back end accepts: both go', { resolve: {} }, [], null],
    ['the back end refuses: both stay for the next save', { reject: 'user_preferences.json exceeds 256 KB safety limit' }, pending, 'sk-old'],
    ['the command is refused by the access list: both stay', null, pending, 'sk-old'],
  ])('desktop program, %s', async (_name, answer, waiting, v1Key) => {
    const host = answer === null
      ? installFakeHost({ refuse: 'save_user_preferences' })
      : installFakeHost({ answers: { save_user_preferences: answer } });
    expect(await savePreferencesReleasingLegacyRecords(record, pending)).toEqual(waiting);
    const sent = host.calls.find((c) => c.command === 'save_user_preferences')!.args.preferences as typeof record;
    expect(sent.clientProfile.modelSettings.deepseekApiKey).toBe('sk-old');
    expect(storage.getItem(LEGACY_MODEL_SETTINGS_V1_KEY) && JSON.parse(storage.getItem(LEGACY_MODEL_SETTINGS_V1_KEY)!).apiKey).toBe(v1Key);
    expect(storage.getItem(LEGACY_MODEL_SETTINGS_V2_KEY) !== null).toBe(v1Key !== null);
  });

  it('a refused save, then an accepted one: the records go with the second', async () => {
    const host = installFakeHost({ answers: { save_user_preferences: { reject: 'disk full' } } });
    const waiting = await savePreferencesReleasingLegacyRecords(record, pending);
    host.setAnswer('save_user_preferences', { resolve: {} });
    expect(await savePreferencesReleasingLegacyRecords(record, waiting)).toEqual([]);
    expect(storage.getItem(LEGACY_MODEL_SETTINGS_V1_KEY)).toBeNull();
  });

  it('plain browser: the preferences mirror never carries the key, so the records stay', async () => {
    expect(await savePreferencesReleasingLegacyRecords(record, pending)).toEqual(pending);
    expect(storage.getItem(LEGACY_MODEL_SETTINGS_V1_KEY)).not.toBeNull();
  });
});
