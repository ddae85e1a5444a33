// The pages' copy of the preferences in browser storage, without the API keys: what a plain
// browser and the first start in the desktop program have to show.
import { readStoredJson, writeStoredText } from '../host/browserStorage';
import { normaliseUserPreferences } from './preferencesNormaliser';
import type { StoredUserPreferences } from './records';

export const PREFERENCES_MIRROR_KEY = 'pemo_user_prefs_mirror_v1';

export function readPreferencesMirror(): StoredUserPreferences {
  return normaliseUserPreferences(readStoredJson(PREFERENCES_MIRROR_KEY));
}

function withoutApiKeys(record: StoredUserPreferences): StoredUserPreferences {
  const profile = record.clientProfile;
  const settings = profile?.modelSettings;
  if (!profile || typeof settings !== 'object' || settings === null || Array.isArray(settings)) return record;
  return {
    ...record,
    clientProfile: { ...profile, modelSettings: { ...settings, deepseekApiKey: '', customApiKey: '' } },
  };
}

export function writePreferencesMirror(record: unknown): void {
  writeStoredText(PREFERENCES_MIRROR_KEY, JSON.stringify(withoutApiKeys(normaliseUserPreferences(record))));
}
