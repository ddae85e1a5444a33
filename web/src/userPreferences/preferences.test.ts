import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, removeWindow } from '../testing/fakeHost';
import { installMemoryStorage, removeStorage } from '../testing/memoryStorage';
import { decideAutoClear, shouldShowOnboarding } from './preferencesDecisions';
import { PREFERENCES_MIRROR_KEY, readPreferencesMirror, writePreferencesMirror } from './preferencesMirror';
import { normaliseUserPreferences } from './preferencesNormaliser';
import { loadUserPreferences, saveUserPreferences, saveUserPreferencesWithOutcome } from './preferencesStore';

const withKey = { modelSettings: { providerMode: 'deepseek', deepseekApiKey: 'sk-1', customApiKey: '' } };

beforeEach(() => installMemoryStorage());
afterEach(() => {
  removeStorage();
  removeWindow();
  vi.useRealTimers();
});

describe('normaliseUserPreferences', () => {
  it('gives the defaults for anything that is not a record', () => {
    for (const value of [undefined, null, 7, 'x', []]) {
      expect(normaliseUserPreferences(value)).toEqual({
        schemaVersion: 2, autoClearOnOpen: true, agentBridgeEnabled: true, autoPerchEnabled: true,
        audio: { enabled: true, typingSoundEnabled: true, streamSoundEnabled: false, typingToneMode: 'pebble',
          pianoPiece: 'fur_elise', typingVolume: 0.42, interactionVolume: 0.58 },
        magicOptimize: { enabled: true, consentGranted: false, idleThresholdSecs: 10, shortcut: 'Alt+E', defaultRole: 'auto',
          thinkingMode: 'auto', triageMode: 'auto',
          stats: { exposures: 0, triggered: 0, succeeded: 0, fallbackCopied: 0, undone: 0, autoMuted: 0 } },
        onboarding: { status: 'pending', completedVersion: null, updatedAtMs: 0 },
        releaseChannel: 'stable', customUpdateEndpoint: '', installClientId: '', preferredRimRatios: {}, clientProfile: null,
      });
    }
  });

  it('marks a legacy record with a key as onboarded with the page version', () => {
    vi.useFakeTimers({ now: 1_700_000_000_000 });
    const cases: Array<[unknown, string, string | null]> = [
      [{ schemaVersion: 1, clientProfile: withKey }, 'completed', '1.8.0'],
      [{ clientProfile: withKey }, 'completed', '1.8.0'],
      [{ schemaVersion: 1, clientProfile: { modelSettings: { customApiKey: '  ' } } }, 'pending', null],
      [{ schemaVersion: 2, clientProfile: withKey }, 'pending', null],
      [{ schemaVersion: 1, onboarding: { status: 'skipped' }, clientProfile: withKey }, 'skipped', null],
    ];
    for (const [record, status, version] of cases) {
      const { onboarding } = normaliseUserPreferences(record);
      expect([onboarding.status, onboarding.completedVersion]).toEqual([status, version]);
    }
    expect(normaliseUserPreferences(cases[0][0]).onboarding.updatedAtMs).toBe(1_700_000_000_000);
  });

  it.each([
    [{ magicOptimize: { idleThresholdSecs: 4.6 } }, ['magicOptimize', 'idleThresholdSecs'], 5],
    [{ magicOptimize: { idleThresholdSecs: 30.4 } }, ['magicOptimize', 'idleThresholdSecs'], 30],
    [{ magicOptimize: { idleThresholdSecs: 17.5 } }, ['magicOptimize', 'idleThresholdSecs'], 18],
    [{ magicOptimize: { idleThresholdSecs: '12' } }, ['magicOptimize', 'idleThresholdSecs'], 10],
    [{ magicOptimize: { idleThresholdSecs: Infinity } }, ['magicOptimize', 'idleThresholdSecs'], 10],
    [{ audio: { typingVolume: 1.5 } }, ['audio', 'typingVolume'], 1],
    [{ audio: { interactionVolume: -3 } }, ['audio', 'interactionVolume'], 0],
    [{ audio: { typingVolume: '0.9' } }, ['audio', 'typingVolume'], 0.42],
    [{ audio: { interactionVolume: NaN } }, ['audio', 'interactionVolume'], 0.58],
    [{ audio: { pianoPiece: 'auto_cycle' } }, ['audio', 'pianoPiece'], 'auto_cycle'],
    [{ audio: { pianoPiece: 'canon_in_d' } }, ['audio', 'pianoPiece'], 'canon_in_d'],
    [{ audio: { pianoPiece: 'wellerman' } }, ['audio', 'pianoPiece'], 'fur_elise'],
    [{ audio: { typingToneMode: 'music_box' } }, ['audio', 'typingToneMode'], 'music_box'],
    [{ audio: { typingToneMode: 'Piano' } }, ['audio', 'typingToneMode'], 'pebble'],
    [{ magicOptimize: { shortcut: '  Alt+Q ' } }, ['magicOptimize', 'shortcut'], 'Alt+Q'],
    [{ magicOptimize: { shortcut: '   ' } }, ['magicOptimize', 'shortcut'], 'Alt+E'],
    [{ magicOptimize: { thinkingMode: 'deep', triageMode: 'sometimes' } }, ['magicOptimize', 'triageMode'], 'auto'],
    [{ magicOptimize: { stats: { undone: 3.9, triggered: -1 } } }, ['magicOptimize', 'stats', 'undone'], 3],
    [{ magicOptimize: { stats: { undone: 3.9, triggered: -1 } } }, ['magicOptimize', 'stats', 'triggered'], 0],
    [{ onboarding: { status: 'done', completedVersion: ' 2.0 ', updatedAtMs: -4 } }, ['onboarding'],
      { status: 'pending', completedVersion: '2.0', updatedAtMs: 0 }],
    [{ releaseChannel: 'Beta' }, ['releaseChannel'], 'stable'],
    [{ releaseChannel: 'beta' }, ['releaseChannel'], 'beta'],
    [{ customUpdateEndpoint: ' HTTPS://x ' }, ['customUpdateEndpoint'], 'HTTPS://x'],
    [{ customUpdateEndpoint: 'http://mirror.example' }, ['customUpdateEndpoint'], ''],
    [{ customUpdateEndpoint: 'javascript:alert(1)' }, ['customUpdateEndpoint'], ''],
    [{ customUpdateEndpoint: `https://${'a'.repeat(504)}` }, ['customUpdateEndpoint'], `https://${'a'.repeat(504)}`],
    [{ customUpdateEndpoint: `https://${'a'.repeat(505)}` }, ['customUpdateEndpoint'], ''],
    [{ customUpdateEndpoint: `https://${'汀'.repeat(169)}` }, ['customUpdateEndpoint'], ''],
    [{ installClientId: '  id-1 ' }, ['installClientId'], 'id-1'],
    [{ clientProfile: ['locale'] }, ['clientProfile'], null],
    [{ clientProfile: { locale: 'en', extra: [1] } }, ['clientProfile'], { locale: 'en', extra: [1] }],
    [{ preferredRimRatios: { ' Code ': -0.2, Term: 1.7, '  ': 0.5, Bad: '0.3', Nan: NaN } }, ['preferredRimRatios'],
      { Code: 0, Term: 1 }],
  ])('%j → %j = %j', (record, path, expected) => {
    const value = path.reduce<unknown>((v, key) => (v as Record<string, unknown>)[key], normaliseUserPreferences(record));
    expect(value).toEqual(expected);
  });

  it('keeps the first 64 rim ratios, a repeated name replacing the earlier value and still counting', () => {
    const distinct = Object.fromEntries(Array.from({ length: 65 }, (_, i) => [`app${i}`, i / 100]));
    const kept = normaliseUserPreferences({ preferredRimRatios: distinct }).preferredRimRatios;
    expect(Object.keys(kept)).toHaveLength(64);
    expect(kept.app63).toBe(0.63);
    expect(kept.app64).toBeUndefined();
    const repeated = { a: 0.1, ' a': 0.2, ...Object.fromEntries(Array.from({ length: 63 }, (_, i) => [`b${i}`, 0.5])) };
    const out = normaliseUserPreferences({ preferredRimRatios: repeated }).preferredRimRatios;
    expect(out.a).toBe(0.2);
    expect(Object.keys(out)).toHaveLength(63);
    expect(out.b62).toBeUndefined();
  });
});

describe('the mirror', () => {
  it('holds empty texts in place of the API keys and keeps everything else', () => {
    const record = { autoPerchEnabled: false, clientProfile: { locale: 'en', modelSettings: { ...withKey.modelSettings, customApiKey: 'ck', customBaseUrl: 'https://x/v1' } } };
    writePreferencesMirror(record);
    const stored = JSON.parse(localStorage.getItem(PREFERENCES_MIRROR_KEY)!);
    expect(stored.clientProfile).toEqual({ locale: 'en', modelSettings: { providerMode: 'deepseek', deepseekApiKey: '', customApiKey: '', customBaseUrl: 'https://x/v1' } });
    expect(stored.autoPerchEnabled).toBe(false);
    expect(record.clientProfile.modelSettings.customApiKey).toBe('ck');
    expect(readPreferencesMirror()).toEqual(normaliseUserPreferences(stored));
  });

  it('reads the defaults from unreadable text, an absent key, or no storage at all', () => {
    localStorage.setItem(PREFERENCES_MIRROR_KEY, '{not json');
    expect(readPreferencesMirror()).toEqual(normaliseUserPreferences(null));
    removeStorage();
    expect(readPreferencesMirror()).toEqual(normaliseUserPreferences(null));
    expect(() => writePreferencesMirror({})).not.toThrow();
  });

  it('ignores a failing write', () => {
    installMemoryStorage({ failWrites: true });
    expect(() => writePreferencesMirror({})).not.toThrow();
  });
});

describe('loading and saving', () => {
  it('creates the file from the mirror on the first start in the desktop program', async () => {
    vi.useFakeTimers({ now: 1_000, toFake: ['Date'] });
    writePreferencesMirror({ autoClearOnOpen: false, installClientId: 'kept-out', audio: { typingVolume: 0.3 }, clientProfile: { locale: 'en' } });
    const host = installFakeHost({ answers: {
      get_user_preferences: { resolve: { existsOnDisk: false, preferences: {} } },
      save_user_preferences: { resolve: { autoClearOnOpen: false, installClientId: 'generated-by-back-end' } },
    } });
    const profile = { locale: 'zh-CN', ...withKey };
    const answer = await loadUserPreferences(profile);
    const sent = host.calls.find((c) => c.command === 'save_user_preferences')!.args.preferences as Record<string, unknown>;
    expect(sent).toMatchObject({ autoClearOnOpen: false, installClientId: '', audio: { typingVolume: 0.3 }, clientProfile: profile,
      onboarding: { status: 'completed', completedVersion: '1.8.0', updatedAtMs: 1_000 } });
    expect(answer.existsOnDisk).toBe(true);
    expect(answer.preferences.installClientId).toBe('generated-by-back-end');
    expect(readPreferencesMirror().installClientId).toBe('generated-by-back-end');
  });

  it('saves the mirror first and keeps the local record when the back end refuses', async () => {
    installFakeHost({ answers: { save_user_preferences: { reject: 'user_preferences.json exceeds 256 KB safety limit' } } });
    const saved = await saveUserPreferences({ releaseChannel: 'beta', clientProfile: withKey });
    expect(saved.releaseChannel).toBe('beta');
    expect(saved.clientProfile).toEqual(withKey);
    expect(readPreferencesMirror().releaseChannel).toBe('beta');
    expect((readPreferencesMirror().clientProfile!.modelSettings as Record<string, string>).deepseekApiKey).toBe('');
  });
});

describe('the save outcome', () => {
  it.each([
    ['accepted', { resolve: { releaseChannel: 'beta' } }, null],
    ['refused with the back end text', { reject: 'user_preferences.json exceeds 256 KB safety limit' }, 'user_preferences.json exceeds 256 KB safety limit'],
    ['refused with an error object', { reject: new Error('bridge gone') }, 'bridge gone'],
  ])('desktop program, %s', async (_name, answer, refusal) => {
    installFakeHost({ answers: { save_user_preferences: answer } });
    const outcome = await saveUserPreferencesWithOutcome({ releaseChannel: 'beta' });
    expect(outcome.refusal).toBe(refusal);
    expect(outcome.preferences.releaseChannel).toBe('beta');
  });

  it('plain browser: no refusal, the mirror is the record', async () => {
    expect(await saveUserPreferencesWithOutcome({ releaseChannel: 'beta' })).toEqual({ preferences: readPreferencesMirror(), refusal: null });
  });
});

describe('onboarding and auto-clear decisions', () => {
  it.each([
    [{}, true],
    [null, true],
    [{ onboarding: { status: 'pending' } }, true],
    [{ onboarding: { status: 'pending' }, clientProfile: withKey }, false],
    [{ onboarding: { status: 'skipped' } }, false],
    [{ onboarding: { status: 'completed' } }, false],
  ])('shouldShowOnboarding(%j) is %s', (record, shown) => {
    expect(shouldShowOnboarding(record)).toBe(shown);
  });

  it.each([
    [0, true, false, 'draft', false, { shouldClear: false, savedDraft: null }],
    [1, false, false, 'draft', false, { shouldClear: false, savedDraft: null }],
    [1, true, true, 'draft', false, { shouldClear: false, savedDraft: null }],
    [2, true, false, '  draft ', false, { shouldClear: true, savedDraft: '  draft ' }],
    [2, true, false, 'draft', true, { shouldClear: true, savedDraft: null }],
    [2, true, false, ' \n ', false, { shouldClear: true, savedDraft: null }],
  ])('decideAutoClear(%s, %s, %s, %j, %s)', (count, on, generating, input, copied, expected) => {
    expect(decideAutoClear(count, on, generating, input, copied)).toEqual(expected);
  });
});
