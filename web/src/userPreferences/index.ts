// The preferences record: its normaliser, its browser mirror, loading and saving it, and the
// decisions read from it.

export type {
  AudioSettings,
  ClientProfile,
  MagicOptimizeSettings,
  MagicOptimizeStats,
  OnboardingState,
  OnboardingStatus,
  StoredUserPreferences,
  UserPreferencesResponse,
} from './records';
export {
  DEFAULT_MAGIC_SHORTCUT,
  hasApiKey,
  normaliseUserPreferences,
  PAGE_ONBOARDING_VERSION,
  PREFERENCES_SCHEMA_VERSION,
} from './preferencesNormaliser';
export {
  PREFERENCES_MIRROR_KEY,
  readPreferencesMirror,
  writePreferencesMirror,
} from './preferencesMirror';
export {
  loadUserPreferences,
  pollUserPreferences,
  saveUserPreferences,
  saveUserPreferencesWithOutcome,
  setOnboardingStatus,
} from './preferencesStore';
export type { PreferencesSaveOutcome } from './preferencesStore';
export {
  decideAutoClear,
  shouldShowOnboarding,
  type AutoClearDecision,
} from './preferencesDecisions';
