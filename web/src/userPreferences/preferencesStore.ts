// Loading and saving the preferences: the back end's file is the authority inside the desktop
// program, the mirror in a plain browser.
import { invokeCommand, isDesktopHost, rejectionText } from '../host/hostBridge';
import { readPreferencesMirror, writePreferencesMirror } from './preferencesMirror';
import {
  completedOnboarding,
  hasApiKey,
  normaliseOnboarding,
  normaliseUserPreferences,
  PAGE_ONBOARDING_VERSION,
  PREFERENCES_SCHEMA_VERSION,
} from './preferencesNormaliser';
import type { ClientProfile, OnboardingState, OnboardingStatus, StoredUserPreferences, UserPreferencesResponse } from './records';

// The first start in the desktop program: the file is created from what the browser kept.
async function migrateMirrorToFile(mirror: StoredUserPreferences, clientProfile: ClientProfile | null) {
  const record = normaliseUserPreferences({
    schemaVersion: PREFERENCES_SCHEMA_VERSION,
    autoClearOnOpen: mirror.autoClearOnOpen,
    agentBridgeEnabled: mirror.agentBridgeEnabled,
    autoPerchEnabled: mirror.autoPerchEnabled,
    audio: mirror.audio,
    magicOptimize: mirror.magicOptimize,
    releaseChannel: mirror.releaseChannel,
    onboarding: hasApiKey(clientProfile) ? completedOnboarding() : mirror.onboarding,
    clientProfile,
  });
  const saved = normaliseUserPreferences(await invokeCommand('save_user_preferences', { preferences: record }));
  writePreferencesMirror(saved);
  return saved;
}

// A rejection of the back end reaches the caller.
export async function loadUserPreferences(clientProfile: ClientProfile | null): Promise<UserPreferencesResponse> {
  const mirror = readPreferencesMirror();
  if (!isDesktopHost()) return { existsOnDisk: false, preferences: mirror };
  const answer: Partial<UserPreferencesResponse> | null = await invokeCommand('get_user_preferences');
  if (answer?.existsOnDisk === true) {
    const preferences = normaliseUserPreferences(answer.preferences);
    writePreferencesMirror(preferences);
    return { existsOnDisk: true, preferences };
  }
  return { existsOnDisk: true, preferences: await migrateMirrorToFile(mirror, clientProfile) };
}

// The settings hub's poll: no answer (null) on a refusal; the mirror in a plain browser.
export async function pollUserPreferences(): Promise<UserPreferencesResponse | null> {
  if (!isDesktopHost()) return { existsOnDisk: false, preferences: readPreferencesMirror() };
  try {
    const answer: Partial<UserPreferencesResponse> | null = await invokeCommand('get_user_preferences');
    return { existsOnDisk: answer?.existsOnDisk === true, preferences: normaliseUserPreferences(answer?.preferences) };
  } catch {
    return null;
  }
}

export interface PreferencesSaveOutcome {
  preferences: StoredUserPreferences;
  // The back end's rejection text; null when it accepted the record, and in a plain browser.
  refusal: string | null;
}

// The mirror is written before the back end answers and not rewritten from its answer; when the
// back end refuses, the page keeps its own record (the next save sends it again) and the outcome
// says so, for callers whose next step is only safe once the back end holds the record.
export async function saveUserPreferencesWithOutcome(record: unknown): Promise<PreferencesSaveOutcome> {
  const local = normaliseUserPreferences(record);
  writePreferencesMirror(local);
  if (!isDesktopHost()) return { preferences: local, refusal: null };
  try {
    const answer = await invokeCommand('save_user_preferences', { preferences: local });
    return { preferences: normaliseUserPreferences(answer), refusal: null };
  } catch (reason) {
    return { preferences: local, refusal: rejectionText(reason) };
  }
}

export async function saveUserPreferences(record: unknown): Promise<StoredUserPreferences> {
  return (await saveUserPreferencesWithOutcome(record)).preferences;
}

export async function setOnboardingStatus(status: OnboardingStatus, current: unknown): Promise<OnboardingState> {
  const local: OnboardingState = {
    status,
    completedVersion: status === 'pending' ? null : PAGE_ONBOARDING_VERSION,
    updatedAtMs: Date.now(),
  };
  writePreferencesMirror({ ...normaliseUserPreferences(current), onboarding: local });
  if (!isDesktopHost()) return local;
  try {
    return normaliseOnboarding(await invokeCommand('set_onboarding_status', { status }));
  } catch {
    return local;
  }
}
