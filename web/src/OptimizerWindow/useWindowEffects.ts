// The optimizer window's effects on the world around it: the back end's events and the page bus,
// the language of the native menus, each opening of the window and the window-wide keys.
import { useEffect, useRef, type RefObject } from 'react';
import { decideAutoClear, type ClientProfile, type StoredUserPreferences } from '../userPreferences';
import { frontendBus } from '../bus';
import { normaliseLocale } from '../i18n';
import { setAppLocale } from '../host/commands';
import { subscribeHostEvents, type Locale } from '../host';
import { escapeAction, isDepthToggle, type ThinkingDepth } from '../PromptOptimizerPanel';

export interface WindowEventHandlers {
  followLocale(locale: Locale): void;
  reloadRoles(): void;
  openCompanionSettings(): void;
  // Each registration's promise, besides the window's own two.
  otherRegistrations(): Array<Promise<void>>;
}

// Back-end events (host mode) and the page bus; the settled registrations are reported once.
export function useWindowEvents(desktop: boolean, handlers: WindowEventHandlers, onSubscriptionsSettled?: (settled: Promise<void>) => void): void {
  const on = useRef(handlers);
  on.current = handlers;
  const reportSettled = useRef(onSubscriptionsSettled);
  useEffect(() => {
    const openCompanionSettings = () => on.current.openCompanionSettings();
    const host = desktop ? subscribeHostEvents({ 'pemo://open-companion-settings': openCompanionSettings }) : null;
    const unsubscribeBus = frontendBus.subscribe((message) => {
      if (message.type === 'LOCALE_CHANGED') on.current.followLocale(normaliseLocale(message.locale));
      else if (message.type === 'PERSONAS_UPDATED') on.current.reloadRoles();
      else if (message.type === 'OPEN_COMPANION_SETTINGS') openCompanionSettings();
    });
    reportSettled.current?.(Promise.all([host?.settled, unsubscribeBus.settled, ...on.current.otherRegistrations()]).then(() => undefined));
    return () => {
      host?.release();
      unsubscribeBus();
    };
  }, [desktop]);
}

// Host mode: the tray and native menus speak the page's language.
export function useAppLocale(desktop: boolean, locale: Locale): void {
  useEffect(() => {
    if (desktop) setAppLocale(locale);
  }, [desktop, locale]);
}

export interface OpenStepState {
  autoClearOnOpen: boolean;
  generating: boolean;
  rawInput: string;
  copied: boolean;
  composing: boolean;
  settingsOpen: boolean;
}

// Each new focus signal (an opening of the window) may clear the last request, keeping an uncopied
// draft, and puts the focus in the text box unless the settings are open.
export function useOpenStep(focusSignal: number, state: () => OpenStepState, clear: (savedDraft: string | null) => void, textArea: RefObject<HTMLTextAreaElement>): void {
  const read = useRef(state);
  read.current = state;
  const clearRef = useRef(clear);
  clearRef.current = clear;
  useEffect(() => {
    if (focusSignal <= 0) return undefined;
    const now = read.current();
    const decision = decideAutoClear(focusSignal, now.autoClearOnOpen, now.generating, now.rawInput, now.copied);
    if (decision.shouldClear) clearRef.current(decision.savedDraft);
    if (now.settingsOpen) return undefined;
    if (!now.composing) textArea.current?.focus();
    const frame = requestAnimationFrame(() => {
      if (!read.current().composing) textArea.current?.focus();
    });
    return () => cancelAnimationFrame(frame);
  }, [focusSignal, textArea]);
}

export interface WindowKeyState {
  depth: ThinkingDepth;
  settingsOpen: boolean;
  drawerOpen: boolean;
  pinned: boolean;
}

export interface WindowKeyActions {
  changeDepth(depth: ThinkingDepth): void;
  closeSettings(): void;
  closeDrawer(): void;
  closePanel(): void;
}

// The depth toggle everywhere; Escape closes the innermost view.
export function useWindowKeys(state: () => WindowKeyState, actions: WindowKeyActions): void {
  const read = useRef(state);
  read.current = state;
  const act = useRef(actions);
  act.current = actions;
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const now = read.current();
      if (isDepthToggle(event)) {
        event.preventDefault();
        act.current.changeDepth(now.depth === 'deep' ? 'direct' : 'deep');
      } else if (event.key === 'Escape') {
        const action = escapeAction(now.settingsOpen, now.drawerOpen, now.pinned);
        if (action === 'closeSettings') act.current.closeSettings();
        else if (action === 'closeDrawer') act.current.closeDrawer();
        else if (action === 'closePanel') act.current.closePanel();
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);
}

// Once mounted: the stored preferences loaded, handed to the settings and the first-run guide.
export function useLoadedPreferences(
  loadStored: (onLoaded: (preferences: StoredUserPreferences, pageProfile: ClientProfile) => void) => void,
  adoptLoadedPreferences: (preferences: StoredUserPreferences) => void,
  openGuideAtStart: (preferences: StoredUserPreferences, pageProfile: ClientProfile) => void,
): void {
  useEffect(() => {
    loadStored((preferences, pageProfile) => {
      adoptLoadedPreferences(preferences);
      openGuideAtStart(preferences, pageProfile);
    });
  }, [loadStored, adoptLoadedPreferences, openGuideAtStart]);
}
