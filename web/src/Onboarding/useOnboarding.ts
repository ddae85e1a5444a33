// When the first-run guide is open and how it ends. It opens by itself after the preferences load
// while the guide is pending and no key is set (neither in the loaded preferences nor in the
// page's own model settings: a browser that already holds a key is past its first run), when the
// back end asks (a start that was not a login launch), and from the settings' reopen button; it
// ends as "skipped" or "completed".
import { useCallback, useRef, useState } from 'react';
import {
  hasApiKey,
  setOnboardingStatus,
  shouldShowOnboarding,
  type ClientProfile,
  type OnboardingState,
  type OnboardingStatus,
  type StoredUserPreferences,
} from '../userPreferences';
import { useHostEvents } from '../host';

export interface OnboardingOptions {
  // The panel's copy of the preferences, as it is when the guide ends.
  getPreferences: () => StoredUserPreferences;
  // The stored state becomes the copy's `onboarding`, so later saves carry it.
  adoptOnboarding: (state: OnboardingState) => void;
  // The back end asked for the guide: the panel closes its settings.
  onOpenRequested: () => void;
}

export interface Onboarding {
  onboardingOpen: boolean;
  openAtStart: (loaded: StoredUserPreferences, pageClientProfile: ClientProfile) => void;
  openGuide: () => void;
  closeGuide: () => void;
  finish: (status: Exclude<OnboardingStatus, 'pending'>) => Promise<void>;
  whenSubscribed: () => Promise<void>;
}

export function useOnboarding(options: OnboardingOptions): Onboarding {
  const [onboardingOpen, setOnboardingOpen] = useState(false);
  const latest = useRef(options);
  latest.current = options;

  const whenSubscribed = useHostEvents({
    'pemo://open-onboarding': () => {
      latest.current.onOpenRequested();
      setOnboardingOpen(true);
    },
  });

  const openAtStart = useCallback((loaded: StoredUserPreferences, pageClientProfile: ClientProfile) => {
    if (shouldShowOnboarding(loaded) && !hasApiKey(pageClientProfile)) setOnboardingOpen(true);
  }, []);
  const openGuide = useCallback(() => setOnboardingOpen(true), []);
  const closeGuide = useCallback(() => setOnboardingOpen(false), []);

  const finish = useCallback(async (status: Exclude<OnboardingStatus, 'pending'>) => {
    setOnboardingOpen(false);
    const state = await setOnboardingStatus(status, latest.current.getPreferences());
    latest.current.adoptOnboarding(state);
  }, []);

  return { onboardingOpen, openAtStart, openGuide, closeGuide, finish, whenSubscribed };
}
