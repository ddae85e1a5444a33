// The guide's step sequence and the texts that depend on the program around it.
import type { UiStrings } from '../userPreferences';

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
