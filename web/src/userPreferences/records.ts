// The preferences record as the pages read and save it (the back end's settings file); the JSON
// keys are the back end's own.
import type { MagicThinkingMode, ReleaseChannel, TriageMode, TypingToneMode } from '../host';

export type OnboardingStatus = 'pending' | 'completed' | 'skipped';

export interface AudioSettings {
  enabled: boolean;
  typingSoundEnabled: boolean;
  streamSoundEnabled: boolean;
  typingToneMode: TypingToneMode;
  pianoPiece: string;
  typingVolume: number;
  interactionVolume: number;
}

export interface MagicOptimizeStats {
  exposures: number;
  triggered: number;
  succeeded: number;
  fallbackCopied: number;
  undone: number;
  autoMuted: number;
}

export interface MagicOptimizeSettings {
  enabled: boolean;
  consentGranted: boolean;
  idleThresholdSecs: number;
  shortcut: string;
  defaultRole: string;
  thinkingMode: MagicThinkingMode;
  triageMode: TriageMode;
  stats: MagicOptimizeStats;
}

export interface OnboardingState {
  status: OnboardingStatus;
  completedVersion: string | null;
  updatedAtMs: number;
}

// The client profile is any JSON object; these are the members the pages keep in it.
export interface ClientProfile {
  locale?: unknown;
  modelSettings?: unknown;
  customPersonas?: unknown;
  thinkingDepthMap?: unknown;
  triageMode?: unknown;
  [member: string]: unknown;
}

export interface StoredUserPreferences {
  schemaVersion: number;
  autoClearOnOpen: boolean;
  agentBridgeEnabled: boolean;
  autoPerchEnabled: boolean;
  audio: AudioSettings;
  magicOptimize: MagicOptimizeSettings;
  onboarding: OnboardingState;
  releaseChannel: ReleaseChannel;
  customUpdateEndpoint: string;
  installClientId: string;
  preferredRimRatios: Record<string, number>;
  clientProfile: ClientProfile | null;
}

export interface UserPreferencesResponse {
  existsOnDisk: boolean;
  preferences: StoredUserPreferences;
}
