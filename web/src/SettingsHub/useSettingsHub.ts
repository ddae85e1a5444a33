// The settings hub's state, kept in the optimizer panel beside the panel's own: which view and tab
// are open, the repertoire's filter, the shortcut and mirror drafts, the perch status, and every
// action the hub's controls take. Preference changes go through the panel's writer.
import { useCallback, useEffect, useRef, useState } from 'react';
import { streamSoundPlayer } from '../shared/StreamSoundPlayer';
import { keptUpdateMirror } from '../UpdateCard';
import { AUTO_CYCLE_PIECE, type PianoCategory } from '../catalogues';
import {
  buildAgentHookText,
  rejectionText,
  type Locale,
  type PerchStatus,
  type ReleaseChannel,
  type TypingToneMode,
} from '../host';
import {
  copyPromptToClipboard,
  getGlobalShortcutStatus,
  getMagicShortcutStatus,
  getPerchSettings,
  previewTypingToneMode,
  requestAccessibilityPermission,
  setAutoPerchEnabled,
  setReleaseChannel,
  triggerAgentStatusDemo,
  updateGlobalShortcut,
  updateMagicShortcut,
} from '../host/commands';
import {
  pollUserPreferences,
  type AudioSettings,
  type MagicOptimizeSettings,
  type StoredUserPreferences,
} from '../userPreferences';
import {
  answeredShortcut,
  APPLIED_LABEL_MS,
  autoCycleTarget,
  currentPiece,
  currentToneMode,
  DEFAULT_PIECE,
  INITIAL_PERCH_STATUS,
  PERCH_REFRESH_MS,
  pieceChoice,
  readPerchStatus,
  volumeSettings,
  type SettingsTab,
} from '../shared/hubRules';
import { useTimedFlag } from './useTimedFlag';

// What the writer takes from a change; everything else comes from the panel's copy.
export type PreferencesChange = Partial<
  Pick<StoredUserPreferences, 'autoClearOnOpen' | 'agentBridgeEnabled' | 'audio' | 'magicOptimize' | 'customUpdateEndpoint'>
>;

export interface HubPanel {
  desktop: boolean;
  locale: Locale;
  prefs: StoredUserPreferences;
  onboardingOpen: boolean;
  focusSignal: number;
  // The panel's preferences writer: new copy at once, then saved.
  writePreferences(change: PreferencesChange): void;
  // Changes the copy only (the back end keeps these itself).
  adoptPreferences(change: Partial<StoredUserPreferences>): void;
  // The panel's error line.
  showError(message: string): void;
  // In a plain browser the agent-bridge test makes the page's character celebrate instead.
  celebrate(): void;
}

export type SongCategory = PianoCategory | 'all';

function errorText(reason: unknown): string {
  return reason instanceof Error ? reason.message : rejectionText(reason);
}

export function useSettingsHub(panel: HubPanel) {
  const { desktop, locale, prefs, onboardingOpen, focusSignal } = panel;
  const [settingsOpen, setSettingsOpen] = useState(false);
  const [activeTab, setActiveTab] = useState<SettingsTab>('all');
  const [songQuery, setSongQuery] = useState('');
  const [songCategory, setSongCategory] = useState<SongCategory>('all');
  const [lastPiece, setLastPiece] = useState(DEFAULT_PIECE);
  const [panelShortcutDraft, setPanelShortcutDraft] = useState('Alt+Space');
  const [magicShortcutDraft, setMagicShortcutDraft] = useState('Alt+E');
  // The panel shortcut as the back end last reported it (the first-run guide names it).
  const [reportedPanelShortcut, setReportedPanelShortcut] = useState<string | null>(null);
  const [perchStatus, setPerchStatus] = useState<PerchStatus>(INITIAL_PERCH_STATUS);
  const [endpointDraft, setEndpointDraft] = useState(() => prefs.customUpdateEndpoint ?? '');
  const [panelShortcutApplied, showPanelShortcutApplied] = useTimedFlag(APPLIED_LABEL_MS);
  const [magicShortcutApplied, showMagicShortcutApplied] = useTimedFlag(APPLIED_LABEL_MS);
  const [hookCopied, showHookCopied] = useTimedFlag(APPLIED_LABEL_MS);
  const [endpointSaved, showEndpointSaved] = useTimedFlag(APPLIED_LABEL_MS);

  const latest = useRef(panel);
  latest.current = panel;
  const lastPieceNow = useRef(lastPiece);
  lastPieceNow.current = lastPiece;

  const openHub = useCallback((tab: SettingsTab) => {
    setActiveTab(tab);
    setSettingsOpen(true);
  }, []);
  const closeHub = useCallback(() => setSettingsOpen(false), []);

  // The loaded preferences seed the drafts (the mirror seeded the copy before).
  const adoptLoadedPreferences = useCallback((loaded: StoredUserPreferences) => {
    setEndpointDraft(loaded.customUpdateEndpoint ?? '');
    if (loaded.magicOptimize?.shortcut) setMagicShortcutDraft(loaded.magicOptimize.shortcut);
    const piece = loaded.audio?.pianoPiece;
    if (piece && piece !== AUTO_CYCLE_PIECE) setLastPiece(piece);
  }, []);

  const writeAudio = useCallback((part: Partial<AudioSettings>) => {
    const { prefs: copy, writePreferences } = latest.current;
    writePreferences({ audio: { ...copy.audio, ...part } });
  }, []);

  const preview = useCallback((mode: TypingToneMode, piece: string) => {
    if (latest.current.desktop) previewTypingToneMode(mode, piece);
    else void streamSoundPlayer.previewToneMode(mode, latest.current.prefs.audio?.interactionVolume, piece).catch(() => undefined);
  }, []);

  const setVolume = useCallback((percent: number) => writeAudio(volumeSettings(percent)), [writeAudio]);

  const chooseToneMode = useCallback(
    (mode: TypingToneMode) => {
      writeAudio({ typingToneMode: mode });
      preview(mode, currentPiece(latest.current.prefs.audio));
    },
    [writeAudio, preview],
  );

  const choosePiece = useCallback(
    (piece: string) => {
      const choice = pieceChoice(latest.current.prefs.audio, piece);
      if (piece !== AUTO_CYCLE_PIECE) setLastPiece(piece);
      writeAudio(choice);
      preview(choice.typingToneMode, piece);
    },
    [writeAudio, preview],
  );

  const toggleAutoCycle = useCallback(() => choosePiece(autoCycleTarget(latest.current.prefs.audio, lastPieceNow.current)), [choosePiece]);

  const audition = useCallback(() => {
    const audio = latest.current.prefs.audio;
    preview(currentToneMode(audio), currentPiece(audio));
  }, [preview]);

  const writeMagic = useCallback((part: Partial<MagicOptimizeSettings>) => {
    const { prefs: copy, writePreferences } = latest.current;
    writePreferences({ magicOptimize: { ...copy.magicOptimize, ...part } });
  }, []);

  const togglePerch = useCallback((enabled: boolean) => {
    setPerchStatus((status) => ({ ...status, autoPerchEnabled: enabled }));
    latest.current.adoptPreferences({ autoPerchEnabled: enabled });
    if (!latest.current.desktop) return;
    void setAutoPerchEnabled(enabled).then((answer) => {
      const status = readPerchStatus(answer);
      if (status) setPerchStatus(status);
    });
  }, []);

  const grantAccessibility = useCallback(() => {
    void requestAccessibilityPermission().then((answer) => {
      const status = readPerchStatus(answer);
      if (status) setPerchStatus(status);
    });
  }, []);

  const applyPanelShortcut = useCallback(async () => {
    const typed = panelShortcutDraft.trim();
    if (!typed || !latest.current.desktop) return;
    try {
      const answer = await updateGlobalShortcut(typed);
      setReportedPanelShortcut(answeredShortcut(answer) ?? typed);
      showPanelShortcutApplied();
    } catch (reason) {
      latest.current.showError(errorText(reason));
    }
  }, [panelShortcutDraft, showPanelShortcutApplied]);

  const applyMagicShortcut = useCallback(async () => {
    const typed = magicShortcutDraft.trim();
    if (!typed) return;
    try {
      const kept = await updateMagicShortcut(typed);
      setMagicShortcutDraft(kept);
      writeMagic({ shortcut: kept });
      showMagicShortcutApplied();
    } catch (reason) {
      latest.current.showError(errorText(reason));
    }
  }, [magicShortcutDraft, writeMagic, showMagicShortcutApplied]);

  const testAgentBridge = useCallback(() => triggerAgentStatusDemo(() => latest.current.celebrate()), []);

  const copyHook = useCallback(async () => {
    try {
      await copyPromptToClipboard(buildAgentHookText(latest.current.locale));
      showHookCopied();
    } catch {
      // Nothing to show: the button simply keeps its label.
    }
  }, [showHookCopied]);

  const saveEndpoint = useCallback(() => {
    const kept = keptUpdateMirror(endpointDraft);
    setEndpointDraft(kept);
    latest.current.writePreferences({ customUpdateEndpoint: kept });
    showEndpointSaved();
  }, [endpointDraft, showEndpointSaved]);

  const chooseChannel = useCallback((channel: ReleaseChannel) => {
    latest.current.adoptPreferences({ releaseChannel: channel });
    setReleaseChannel(channel);
  }, []);

  // The shortcut drafts follow the back end's registered shortcuts whenever the language is set.
  useEffect(() => {
    if (!desktop) return undefined;
    let alive = true;
    void getGlobalShortcutStatus().then((status) => {
      const shortcut = answeredShortcut(status);
      if (!alive || !shortcut) return;
      setPanelShortcutDraft(shortcut);
      setReportedPanelShortcut(shortcut);
    });
    void getMagicShortcutStatus().then((status) => {
      const shortcut = answeredShortcut(status);
      if (alive && shortcut) setMagicShortcutDraft(shortcut);
    });
    return () => {
      alive = false;
    };
  }, [desktop, locale]);

  // While the hub or the guide is open the perch status and the in-place optimizer's statistics
  // stay current: at once, on focus, on visibility, and every 1.5 s until accessibility is granted.
  const watching = desktop && (settingsOpen || onboardingOpen);
  const trusted = perchStatus.accessibilityTrusted;
  useEffect(() => {
    if (!watching) return undefined;
    let alive = true;
    const refresh = () => {
      if (document.visibilityState === 'hidden') return;
      void Promise.all([getPerchSettings(), pollUserPreferences()]).then(([perch, loaded]) => {
        if (!alive) return;
        const status = readPerchStatus(perch);
        if (status) setPerchStatus(status);
        const magic = loaded?.preferences.magicOptimize;
        if (!magic) return;
        latest.current.adoptPreferences({ magicOptimize: magic });
        if (magic.shortcut) setMagicShortcutDraft(magic.shortcut);
      });
    };
    refresh();
    window.addEventListener('focus', refresh);
    document.addEventListener('visibilitychange', refresh);
    const timer = trusted ? undefined : setInterval(refresh, PERCH_REFRESH_MS);
    return () => {
      alive = false;
      window.removeEventListener('focus', refresh);
      document.removeEventListener('visibilitychange', refresh);
      clearInterval(timer);
    };
  }, [watching, trusted, focusSignal]);

  return {
    settingsOpen,
    activeTab,
    setActiveTab,
    openHub,
    closeHub,
    adoptLoadedPreferences,
    songQuery,
    setSongQuery,
    songCategory,
    setSongCategory,
    lastPiece,
    setVolume,
    updateAudio: writeAudio,
    chooseToneMode,
    choosePiece,
    toggleAutoCycle,
    audition,
    writeMagic,
    perchStatus,
    togglePerch,
    grantAccessibility,
    panelShortcutDraft,
    setPanelShortcutDraft,
    reportedPanelShortcut,
    panelShortcutApplied,
    applyPanelShortcut,
    magicShortcutDraft,
    setMagicShortcutDraft,
    magicShortcutApplied,
    applyMagicShortcut,
    hookCopied,
    testAgentBridge,
    copyHook,
    endpointDraft,
    setEndpointDraft,
    endpointSaved,
    saveEndpoint,
    chooseChannel,
  };
}

export type SettingsHubState = ReturnType<typeof useSettingsHub>;
