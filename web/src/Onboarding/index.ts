// The first-run guide: its open rules and end states, and the three-step view.
export { OnboardingView, type OnboardingViewProps } from './OnboardingView';
export { useOnboarding, type Onboarding, type OnboardingOptions } from './useOnboarding';
export { DEFAULT_PANEL_SHORTCUT, spacedShortcut } from './onboardingSteps';
