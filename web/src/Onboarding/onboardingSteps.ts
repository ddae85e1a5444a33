// The guide's step sequence and the texts that depend on the program around it.
import type { AudioSettings } from '../userPreferences';
import type { UiStrings } from '../i18n';

export type OnboardingStep = 0 | 1 | 2;
export const ONBOARDING_STEPS: readonly OnboardingStep[] = [0, 1, 2];

// The shortcut the back end registers unless told otherwise.
export const DEFAULT_PANEL_SHORTCUT = 'Alt+S';

export function nextStep(step: OnboardingStep): OnboardingStep {
  return step === 0 ? 1 : 2;
}

export function previousStep(step: OnboardingStep): OnboardingStep {
  return step === 2 ? 1 : 0;
}

// "Alt+S" as the tip shows it: "Alt + S"; a "+" key keeps its place ("Ctrl++" → "Ctrl + +").
export function spacedShortcut(shortcut: string): string {
  const trimmed = shortcut.trim() || DEFAULT_PANEL_SHORTCUT;
  return trimmed.replace(/\s*\+\s*(?=.)/g, ' + ');
}

export function railTip(t: UiStrings, panelShortcut: string): string {
  return t.onboardingRailTip(spacedShortcut(panelShortcut));
}

// Where the key is kept: the desktop program hands it to the back end's vault, a plain browser
// keeps it in its own storage.
export function keychainNote(t: UiStrings, desktop: boolean): string {
  return desktop ? t.onboardingKeychainNote : t.onboardingKeychainNoteBrowser;
}

// The sound step's note names the typing ("focus") volume, 42 % for a new user; the slider beside
// it shows the sound volume (58 % for a new user) and sets the typing volume to 72 % of it. The
// note gives the typing volume the user has now, so the two never tell different stories.
export function soundStepNote(t: UiStrings, audio: Partial<AudioSettings> | undefined): string {
  const typing = audio?.typingVolume;
  return typing === undefined ? t.onboardingStep2Desc : t.onboardingStep2Desc.replace(/\d+%/, `${Math.round(typing * 100)}%`);
}
