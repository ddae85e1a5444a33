// The optimizer window's state in one place: what it keeps (language, model settings, roles,
// depths, preferences), the panel's working state, the settings hub, the first-run guide, the
// update state and the connection test, wired to each other and to the window's events.
import { useCallback, useRef, type MouseEvent, type PointerEvent } from 'react';
import { isDesktopHost } from '../host';
import type { ModelSettings } from '../shared/modelSettings';
import { useOnboarding } from '../Onboarding';
import { useSettingsHub } from '../SettingsHub';
import { useUpdateState } from '../UpdateCard';
import { useOptimizerPreferences, usePromptPanel, usePromptSession, useRoleAnnouncement, type PanelEvents } from '../PromptOptimizerPanel';
import { useConnectionTest } from './useConnectionTest';
import { useAppLocale, useLoadedPreferences, useOpenStep, useWindowEvents, useWindowKeys } from './useWindowEffects';

export interface OptimizerWindowProps extends PanelEvents {
  // Given the window's back-end and bus registrations once it has made them; the page signals the
  // host ready when they have settled.
  onSubscriptionsSettled?: (settled: Promise<void>) => void;
  panelRef?: React.Ref<HTMLDivElement>;
  pointerSide?: 'left' | 'right' | 'none';
  pinned?: boolean;
  focusSignal?: number;
  onHeaderDragStart?: (event: MouseEvent) => void;
  onResizeCornerPointerDown?: (event: PointerEvent<HTMLElement>) => void;
  onTogglePin?: () => void;
  onClose?: () => void;
}

export function useOptimizerWindow(props: OptimizerWindowProps) {
  const { pinned = false, focusSignal = 0 } = props;
  const desktop = isDesktopHost();
  const kept = useOptimizerPreferences(desktop);
  const session = usePromptSession(kept);
  const calls = useRef(props);
  calls.current = props;

  const updates = useUpdateState();
  const onboarding = useOnboarding({
    getPreferences: () => kept.current().prefs,
    adoptOnboarding: (state) => kept.adopt({ onboarding: state }),
    onOpenRequested: () => hub.closeHub(),
  });
  const hub = useSettingsHub({
    desktop,
    locale: kept.locale,
    prefs: kept.prefs,
    onboardingOpen: onboarding.onboardingOpen,
    focusSignal,
    writePreferences: kept.write,
    adoptPreferences: kept.adopt,
    showError: session.setError,
    celebrate: () => calls.current.onOptimizeDone?.(session.now.current.activeRole.id),
  });
  const { openHub, closeHub } = hub;

  const songSearch = useRef<HTMLInputElement>(null);
  const openSoundSettings = useCallback(() => {
    openHub('sound');
    requestAnimationFrame(() => songSearch.current?.focus());
  }, [openHub]);
  const events: PanelEvents = {
    onThinkingStart: (roleId) => calls.current.onThinkingStart?.(roleId),
    onOptimizeDone: (roleId) => calls.current.onOptimizeDone?.(roleId),
    onPromptCopied: () => calls.current.onPromptCopied?.(),
    onAutoCollapseAfterCopy: props.onAutoCollapseAfterCopy && (() => calls.current.onAutoCollapseAfterCopy?.()),
  };
  const panel = usePromptPanel(kept, session, { desktop, pinned, events, openSettings: openHub, openSoundSettings });
  const connection = useConnectionTest(kept.current, kept.locale);

  // At once, so a key typed before the page's next frame (seconds away on a first show with
  // software drawing) lands in the box; again on that frame, once the box is laid out.
  const focusInput = useCallback(() => {
    panel.textArea.current?.focus();
    requestAnimationFrame(() => panel.textArea.current?.focus());
  }, [panel.textArea]);
  const closeSettings = useCallback(() => {
    closeHub();
    focusInput();
  }, [closeHub, focusInput]);
  const { updateModelSettings: keepModelSettings } = kept;
  const { setError } = session;
  const updateModelSettings = useCallback(
    (part: Partial<ModelSettings>) => {
      keepModelSettings(part);
      setError(null);
    },
    [keepModelSettings, setError],
  );

  useLoadedPreferences(kept.loadStored, hub.adoptLoadedPreferences, onboarding.openAtStart);
  useWindowEvents(
    desktop,
    {
      followLocale: kept.followLocale,
      reloadRoles: kept.reloadRoles,
      openCompanionSettings: () => {
        onboarding.closeGuide();
        openHub('pet');
      },
      otherRegistrations: () => [updates.whenSubscribed(), onboarding.whenSubscribed()],
    },
    props.onSubscriptionsSettled,
  );
  useAppLocale(desktop, kept.locale);
  useRoleAnnouncement(session.activeRole.id);
  useOpenStep(
    focusSignal,
    () => ({ ...session.now.current, autoClearOnOpen: kept.current().prefs.autoClearOnOpen, settingsOpen: hub.settingsOpen }),
    (savedDraft) => {
      session.clearAll();
      session.setDraft(savedDraft);
    },
    panel.textArea,
  );
  useWindowKeys(() => ({ depth: session.now.current.depth, settingsOpen: hub.settingsOpen, drawerOpen: session.now.current.drawer !== null, pinned }), {
    changeDepth: panel.roles.changeDepth,
    closeSettings,
    closeDrawer: () => session.setDrawer(null),
    closePanel: () => calls.current.onClose?.(),
  });

  return { desktop, kept, session, panel, updates, onboarding, hub, connection, songSearch, closeSettings, updateModelSettings };
}
