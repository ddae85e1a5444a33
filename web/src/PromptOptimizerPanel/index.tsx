// The prompt optimizer panel: type a rough request, pick a role and a depth, stream an improved
// prompt, audit it and copy it. Shown as the optimizer window's page and inline on the workbench.
import { useCallback, useEffect, useMemo, useRef, useState, type MouseEvent, type Ref } from 'react';
import {
  buildCustomRole,
  copyPromptToClipboard,
  expertRoleTitle,
  findExpertRole,
  frontendBus,
  isDesktopHost,
  listExpertRoles,
  loadCustomRoles,
  loadLocale,
  loadUserPreferences,
  matchExpertRole,
  normaliseLocale,
  playInteractionSfx,
  readPreferencesMirror,
  saveCustomRoles,
  saveLocale,
  setAppLocale,
  subscribeHostEvents,
  UiDictionary,
  decideAutoClear,
  type ConnectionTestResult,
  type CustomExpertRole,
  type Locale,
  type StoredUserPreferences,
  type TriageMode,
} from '../userPreferences';
import { CompanionSettings } from '../CompanionSettings';
import { SettingsHub, useSettingsHub, type PreferencesChange, type SettingsTab } from '../SettingsHub';
import { DEFAULT_PANEL_SHORTCUT, OnboardingView, useOnboarding } from '../Onboarding';
import { UpdateCard, useUpdateState } from '../UpdateCard';
import { connectionResultIn, testModelConnection } from './connectionTest';
import { CustomRoleDrawer, EMPTY_ROLE_DRAFT, type CustomRoleDraft } from './CustomRoleDrawer';
import { FrameBatchedText } from './frameBatchedText';
import { generatePrompt, type TriageResult } from './generation';
import { adoptHostModelSettings, loadModelSettings, resolveModelSettings, savePreferencesReleasingLegacyRecords, saveModelSettings, type ModelSettings } from '../shared/modelSettings';
import { OutputCard } from './OutputCard';
import { PanelHeader } from './PanelHeader';
import { COPY_CLOSE_DELAY_MS, COPY_MARK_MS, escapeAction, isDepthToggle, isGenerateChord, isTypingCueKey, nextTriageMode, staysOpenAfterCopy } from './panelDecisions';
import { panelTexts } from './panelTexts';
import { appendPreservedConstraints } from './preprocess';
import { RoleBar } from './RoleBar';
import { ToolbarChips } from './ToolbarChips';
import { effectiveDepth, loadDepthMap, normaliseDepthMap, saveDepthMap, withDepth, type DepthMap, type ThinkingDepth } from './thinkingDepth';

export type { SettingsTab };

export interface PromptOptimizerPanelProps {
  // Given the panel's back-end and bus registrations once it has made them; the page signals the
  // host ready when they have settled.
  onSubscriptionsSettled?: (settled: Promise<void>) => void;
  panelRef?: Ref<HTMLDivElement>;
  pointerSide?: 'left' | 'right' | 'none';
  pinned?: boolean;
  focusSignal?: number;
  onHeaderDragStart?: (event: MouseEvent) => void;
  onResizeCornerPointerDown?: (event: React.PointerEvent<HTMLElement>) => void;
  onTogglePin?: () => void;
  onClose?: () => void;
  onAutoCollapseAfterCopy?: () => void;
  onThinkingStart?: (roleId: string) => void;
  onOptimizeDone?: (roleId: string) => void;
  onPromptCopied?: () => void;
}

interface MatchedRole {
  id: string;
  title: string;
}

function clientProfile(locale: Locale, settings: ModelSettings, roles: CustomExpertRole[], depthMap: DepthMap, prefs: StoredUserPreferences) {
  return { locale, modelSettings: settings, customPersonas: roles, thinkingDepthMap: depthMap, triageMode: prefs.magicOptimize?.triageMode ?? 'auto' };
}

export function PromptOptimizerPanel(props: PromptOptimizerPanelProps) {
  const { pointerSide = 'right', pinned = false, focusSignal = 0 } = props;
  const desktop = isDesktopHost();
  const initialModel = useMemo(() => loadModelSettings(desktop), [desktop]);

  const [locale, setLocale] = useState<Locale>(loadLocale);
  const [rawInput, setRawInput] = useState('');
  const [draft, setDraft] = useState<string | null>(null);
  const [composing, setComposing] = useState(false);
  const [roleChoice, setRoleChoice] = useState('auto');
  const [customRoles, setCustomRoles] = useState<CustomExpertRole[]>(loadCustomRoles);
  const [matchedRole, setMatchedRole] = useState<MatchedRole | null>(null);
  const [depthMap, setDepthMap] = useState<DepthMap>(loadDepthMap);
  const [depthOverride, setDepthOverride] = useState<ThinkingDepth | null>(null);
  const [prefs, setPrefs] = useState<StoredUserPreferences>(readPreferencesMirror);
  const [modelSettings, setModelSettings] = useState<ModelSettings>(initialModel.settings);
  const [output, setOutput] = useState('');
  const [generating, setGenerating] = useState(false);
  const [triage, setTriage] = useState<TriageResult | null>(null);
  const [missing, setMissing] = useState<string[]>([]);
  const [copied, setCopied] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [connTesting, setConnTesting] = useState(false);
  const [connResult, setConnResult] = useState<ConnectionTestResult | null>(null);
  const [drawer, setDrawer] = useState<CustomRoleDraft | null>(null);

  const texts = UiDictionary[locale];
  const own = panelTexts(locale);
  const textArea = useRef<HTMLTextAreaElement>(null);
  const keyField = useRef<HTMLInputElement>(null);
  const songSearch = useRef<HTMLInputElement>(null);
  const copyTimer = useRef<ReturnType<typeof setTimeout>>();
  const pendingLegacy = useRef(initialModel.pendingLegacyKeys);
  const generation = useRef<AbortController | null>(null);

  const allRoles = useMemo(() => listExpertRoles(customRoles), [customRoles]);
  const activeRole = useMemo(() => {
    if (roleChoice !== 'auto') return findExpertRole(roleChoice, customRoles);
    if (matchedRole) return findExpertRole(matchedRole.id, customRoles);
    return matchExpertRole(rawInput, customRoles);
  }, [roleChoice, matchedRole, rawInput, customRoles]);
  const depth = effectiveDepth(activeRole.id, depthMap, depthOverride);
  const triageMode: TriageMode = prefs.magicOptimize?.triageMode ?? 'auto';
  const resolved = resolveModelSettings(modelSettings);

  const updates = useUpdateState();
  const writerRef = useRef<{ write(change: PreferencesChange): void; adopt(change: Partial<StoredUserPreferences>): void }>();
  const writePreferences = useCallback((change: PreferencesChange) => writerRef.current?.write(change), []);
  // The first-run guide; the back end's request for it closes the settings.
  const onboarding = useOnboarding({
    getPreferences: () => latest.current.prefs,
    adoptOnboarding: (state) => writerRef.current?.adopt({ onboarding: state }),
    onOpenRequested: () => hub.closeHub(),
  });
  const { openAtStart: openGuideAtStart, closeGuide, whenSubscribed: whenGuideSubscribed } = onboarding;
  const hub = useSettingsHub({
    desktop,
    locale,
    prefs,
    onboardingOpen: onboarding.onboardingOpen,
    focusSignal,
    writePreferences,
    adoptPreferences: (change) => writerRef.current?.adopt(change),
    showError: setError,
    celebrate: () => props.onOptimizeDone?.(latest.current.activeRole.id),
  });
  const { settingsOpen, openHub, closeHub, adoptLoadedPreferences } = hub;

  // Long-lived callbacks read the latest values from here.
  const latest = useRef({ locale, modelSettings, customRoles, depthMap, prefs, generating, rawInput, copied, composing, settingsOpen, drawer, pinned, depth, activeRole });
  latest.current = { locale, modelSettings, customRoles, depthMap, prefs, generating, rawInput, copied, composing, settingsOpen, drawer, pinned, depth, activeRole };

  // At once, so a key typed before the page's next frame (seconds away on a first show with
  // software drawing) lands in the box; again on that frame, once the box is laid out.
  const focusInput = useCallback(() => {
    textArea.current?.focus();
    requestAnimationFrame(() => textArea.current?.focus());
  }, []);

  const savePrefs = useCallback((part: Partial<{ locale: Locale; modelSettings: ModelSettings; customRoles: CustomExpertRole[]; depthMap: DepthMap; prefs: StoredUserPreferences }>) => {
    const now = { ...latest.current, ...part };
    const record = { ...now.prefs, clientProfile: { ...(now.prefs.clientProfile ?? {}), ...clientProfile(now.locale, now.modelSettings, now.customRoles, now.depthMap, now.prefs) } };
    latest.current.prefs = record;
    setPrefs(record);
    void savePreferencesReleasingLegacyRecords(record, pendingLegacy.current).then((waiting) => {
      pendingLegacy.current = waiting;
    });
  }, []);

  // The preferences writer of the settings: the change over the current copy, shown at once, then
  // saved. Adopting changes the copy only (the back end keeps those values itself).
  writerRef.current = {
    write: (change) => savePrefs({ prefs: { ...latest.current.prefs, ...change } }),
    adopt: (change) => {
      const record = { ...latest.current.prefs, ...change };
      latest.current.prefs = record;
      setPrefs(record);
    },
  };

  // Mount: the back end's profile wins when it exists on disk.
  useEffect(() => {
    const { locale: l, modelSettings: m, customRoles: c, depthMap: d, prefs: p } = latest.current;
    loadUserPreferences(clientProfile(l, m, c, d, p))
      .then(({ existsOnDisk, preferences }) => {
        latest.current.prefs = preferences;
        setPrefs(preferences);
        adoptLoadedPreferences(preferences);
        openGuideAtStart(preferences, clientProfile(l, m, c, d, p));
        const profile = preferences.clientProfile;
        if (!existsOnDisk || !profile) return;
        if (profile.locale === 'en' || profile.locale === 'zh-CN') {
          setLocale(profile.locale);
          saveLocale(profile.locale);
        }
        if (profile.modelSettings) {
          const settings = adoptHostModelSettings(profile.modelSettings, initialModel);
          setModelSettings(settings);
          saveModelSettings(settings, desktop);
          if (initialModel.pendingLegacyKeys.length > 0) savePrefs({ modelSettings: settings, prefs: preferences });
        }
        if (Array.isArray(profile.customPersonas)) {
          saveCustomRoles(profile.customPersonas as CustomExpertRole[]);
          setCustomRoles(loadCustomRoles());
        }
        if (profile.thinkingDepthMap && typeof profile.thinkingDepthMap === 'object') {
          const map = normaliseDepthMap(profile.thinkingDepthMap);
          setDepthMap(map);
          saveDepthMap(map);
        }
      })
      .catch(() => undefined);
  }, [desktop, initialModel, savePrefs, adoptLoadedPreferences, openGuideAtStart]);

  // Back-end events (host mode) and the page bus.
  const reportSettled = useRef(props.onSubscriptionsSettled);
  const whenUpdatesSubscribed = updates.whenSubscribed;
  useEffect(() => {
    const openCompanionSettings = () => {
      closeGuide();
      openHub('pet');
    };
    const host = desktop ? subscribeHostEvents({ 'pemo://open-companion-settings': openCompanionSettings }) : null;
    const unsubscribeBus = frontendBus.subscribe((message) => {
      if (message.type === 'LOCALE_CHANGED') setLocale(normaliseLocale(message.locale));
      else if (message.type === 'PERSONAS_UPDATED') setCustomRoles(loadCustomRoles());
      else if (message.type === 'OPEN_COMPANION_SETTINGS') openCompanionSettings();
    });
    reportSettled.current?.(Promise.all([host?.settled, unsubscribeBus.settled, whenUpdatesSubscribed(), whenGuideSubscribed()]).then(() => undefined));
    return () => {
      host?.release();
      unsubscribeBus();
    };
  }, [desktop, openHub, closeGuide, whenUpdatesSubscribed, whenGuideSubscribed]);

  // Locale effect (host mode): the tray and native menus speak the page's language.
  useEffect(() => {
    if (desktop) setAppLocale(locale);
  }, [desktop, locale]);

  const firstRoleRender = useRef(true);
  useEffect(() => {
    if (firstRoleRender.current) {
      firstRoleRender.current = false;
      return;
    }
    frontendBus.emit({ type: 'OPTIMIZER_ROLE_CHANGED', activeExpert: activeRole.id });
  }, [activeRole.id]);

  const clearAll = useCallback(() => {
    setComposing(false);
    setRawInput('');
    setOutput('');
    setTriage(null);
    setMissing([]);
    setMatchedRole(null);
    setDepthOverride(null);
    setError(null);
    setCopied(false);
  }, []);

  // Open step: each new focus signal may clear the last request, keeping an uncopied draft.
  useEffect(() => {
    if (focusSignal <= 0) return undefined;
    const now = latest.current;
    const decision = decideAutoClear(focusSignal, now.prefs.autoClearOnOpen, now.generating, now.rawInput, now.copied);
    if (decision.shouldClear) {
      clearAll();
      setDraft(decision.savedDraft);
    }
    if (now.settingsOpen) return undefined;
    if (!now.composing) textArea.current?.focus();
    const frame = requestAnimationFrame(() => {
      if (!latest.current.composing) textArea.current?.focus();
    });
    return () => cancelAnimationFrame(frame);
  }, [focusSignal, clearAll]);

  const changeDepth = useCallback(
    (next: ThinkingDepth) => {
      const map = withDepth(latest.current.depthMap, latest.current.activeRole.id, next);
      setDepthOverride(next);
      setDepthMap(map);
      saveDepthMap(map);
      savePrefs({ depthMap: map });
    },
    [savePrefs],
  );

  const updateModelSettings = useCallback(
    (part: Partial<ModelSettings>) => {
      const settings = { ...latest.current.modelSettings, ...part };
      setModelSettings(settings);
      saveModelSettings(settings, desktop);
      savePrefs({ modelSettings: settings });
      setError(null);
    },
    [desktop, savePrefs],
  );

  const openSettings = openHub;

  const closeSettings = useCallback(() => {
    closeHub();
    focusInput();
  }, [closeHub, focusInput]);

  const openSoundSettings = () => {
    openHub('sound');
    requestAnimationFrame(() => songSearch.current?.focus());
  };

  const runConnectionTest = useCallback(() => {
    setConnTesting(true);
    void testModelConnection(latest.current.modelSettings, latest.current.locale)
      .then(setConnResult)
      .finally(() => setConnTesting(false));
  }, []);

  const generate = useCallback(async () => {
    const now = latest.current;
    if (now.generating) return;
    const input = now.rawInput.trim();
    const texts = UiDictionary[now.locale];
    if (!input) {
      setError(texts.emptyInputHint);
      textArea.current?.focus();
      return;
    }
    const settings = resolveModelSettings(now.modelSettings);
    if (!settings.isComplete) {
      if (now.modelSettings.providerMode === 'custom') {
        setError(texts.missingCustomFieldsHint);
        openSettings('model');
      } else {
        setError(texts.missingDeepseekKeyHint);
        keyField.current?.focus();
      }
      return;
    }
    setGenerating(true);
    latest.current.generating = true;
    setDraft(null);
    setError(null);
    setCopied(false);
    setOutput('');
    setTriage(null);
    setMissing([]);
    if (roleChoice === 'auto') setMatchedRole(null);
    let currentRole = now.activeRole.id;
    props.onThinkingStart?.(currentRole);
    const shownText = new FrameBatchedText(setOutput);
    const controller = new AbortController();
    generation.current = controller;
    try {
      const result = await generatePrompt({
        rawInput: input,
        isAutoRole: roleChoice === 'auto',
        thinkingMode: now.depth,
        triageMode: now.prefs.magicOptimize?.triageMode ?? 'auto',
        role: now.activeRole,
        allRoles: listExpertRoles(now.customRoles),
        locale: now.locale,
        settings: now.modelSettings,
        onUpdate: (text) => shownText.push(text),
        onRoleMatched: (id, title) => {
          const role = findExpertRole(id, latest.current.customRoles);
          currentRole = role.id;
          setMatchedRole({ id: role.id, title: title || expertRoleTitle(role, latest.current.locale) });
          props.onThinkingStart?.(role.id);
        },
        onTriageResolved: setTriage,
        onFidelityAudit: setMissing,
      }, { signal: controller.signal });
      shownText.cancel();
      setOutput(result);
      playInteractionSfx('optimize_done');
      props.onOptimizeDone?.(currentRole);
    } catch (reason) {
      shownText.flush();
      setError(reason instanceof Error ? reason.message : String(reason));
    } finally {
      if (generation.current === controller) generation.current = null;
      setGenerating(false);
    }
  }, [roleChoice, openSettings, props]);

  const copy = useCallback(
    async (event: MouseEvent) => {
      const text = output.trim();
      if (!text) return;
      const stays = staysOpenAfterCopy(pinned, event.altKey, desktop);
      clearTimeout(copyTimer.current);
      try {
        await copyPromptToClipboard(text);
        setCopied(true);
        setDraft(null);
        setError(null);
        props.onPromptCopied?.();
        if (!stays && props.onAutoCollapseAfterCopy) {
          copyTimer.current = setTimeout(() => {
            setCopied(false);
            props.onAutoCollapseAfterCopy?.();
          }, COPY_CLOSE_DELAY_MS);
        } else {
          copyTimer.current = setTimeout(() => setCopied(false), COPY_MARK_MS);
        }
      } catch (reason) {
        setCopied(false);
        const detail = reason instanceof Error && reason.message ? ` (${reason.message})` : '';
        setError(UiDictionary[latest.current.locale].copyFailedHint + detail);
      }
    },
    [output, pinned, desktop, props],
  );
  useEffect(() => () => clearTimeout(copyTimer.current), []);
  // Closing the panel ends its request (in a plain browser; the back end's stream runs its course).
  useEffect(() => () => generation.current?.abort(), []);

  // Window keys: depth toggle everywhere, Escape closes the innermost view.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (isDepthToggle(event)) {
        event.preventDefault();
        changeDepth(latest.current.depth === 'deep' ? 'direct' : 'deep');
      } else if (event.key === 'Escape') {
        const action = escapeAction(latest.current.settingsOpen, latest.current.drawer !== null, latest.current.pinned);
        if (action === 'closeSettings') closeSettings();
        else if (action === 'closeDrawer') setDrawer(null);
        else if (action === 'closePanel') props.onClose?.();
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [changeDepth, closeSettings, props]);

  const onInputKey = (event: React.KeyboardEvent<HTMLTextAreaElement>) => {
    if (isGenerateChord(event, composing || event.nativeEvent.isComposing)) {
      event.preventDefault();
      void generate();
      return;
    }
    const audio = prefs.audio;
    if (audio?.enabled !== false && audio?.typingSoundEnabled !== false && isTypingCueKey(event)) playInteractionSfx('typing_key_local');
  };

  const chooseRole = (choice: string) => {
    setRoleChoice(choice);
    setDepthOverride(null);
    if (choice !== 'auto') setMatchedRole(null);
  };

  const saveRole = () => {
    if (!drawer || !drawer.name.trim()) return;
    const role = buildCustomRole({ id: drawer.editingId ?? undefined, name: drawer.name, customRules: drawer.guidelines, keywordsRaw: drawer.keywords, accentHex: drawer.accentHex });
    const roles = drawer.editingId ? customRoles.map((r) => (r.id === drawer.editingId ? role : r)) : [...customRoles, role];
    saveCustomRoles(roles);
    setCustomRoles(roles);
    savePrefs({ customRoles: roles });
    chooseRole(role.id);
    setDrawer(null);
    frontendBus.emit({ type: 'PERSONAS_UPDATED' });
  };

  const deleteRole = () => {
    if (!drawer?.editingId) return;
    const roles = customRoles.filter((r) => r.id !== drawer.editingId);
    saveCustomRoles(roles);
    setCustomRoles(roles);
    savePrefs({ customRoles: roles });
    if (roleChoice === drawer.editingId) {
      setRoleChoice('auto');
      setDepthOverride(null);
    }
    setDrawer(null);
    frontendBus.emit({ type: 'PERSONAS_UPDATED' });
  };

  const editRole = () => {
    const role = customRoles.find((r) => r.id === roleChoice);
    if (!role) return;
    setDrawer({ editingId: role.id, name: role.roleTitleZh, guidelines: role.customRules || role.roleSystemSpecZh, keywords: role.keywords.join(', '), accentHex: role.accentHex });
  };

  const switchLocale = () => {
    const next: Locale = locale === 'zh-CN' ? 'en' : 'zh-CN';
    setLocale(next);
    saveLocale(next);
    savePrefs({ locale: next });
    frontendBus.emit({ type: 'LOCALE_CHANGED', locale: next });
  };

  const cycleTriage = () => {
    const record = { ...prefs, magicOptimize: { ...prefs.magicOptimize, triageMode: nextTriageMode(triageMode) } };
    savePrefs({ prefs: record });
  };

  const paste = async () => {
    try {
      const text = await navigator.clipboard.readText();
      if (text) {
        setRawInput(text);
        setDraft(null);
        setError(null);
      }
    } catch {
      // Only the focus below.
    }
    textArea.current?.focus();
  };

  const clearButton = () => {
    clearAll();
    setDraft(null);
    textArea.current?.focus();
  };

  const restoreDraft = () => {
    if (draft === null) return;
    setRawInput(draft);
    setDraft(null);
    setError(null);
    textArea.current?.focus();
  };

  const append = () => {
    if (missing.length === 0 || !output.trim()) return;
    setOutput(appendPreservedConstraints(output, missing, locale === 'en'));
    setMissing([]);
    setCopied(false);
  };

  const badge =
    roleChoice !== 'auto'
      ? expertRoleTitle(activeRole, locale)
      : generating && !matchedRole
        ? texts.autoMatchingBadge
        : texts.autoMatchedPrefix + (matchedRole?.title ?? expertRoleTitle(activeRole, locale));

  const showOutput = output !== '' || generating;
  const shownConnResult = useMemo(() => connResult && connectionResultIn(connResult, locale), [connResult, locale]);

  const rootStyle = { '--role-accent': activeRole.accentHex, '--role-border': activeRole.accentBorder, '--role-soft-bg': activeRole.accentSoftBg } as React.CSSProperties;

  return (
    <div ref={props.panelRef} className={settingsOpen ? 'pemo-glass-panel is-settings-mode' : 'pemo-glass-panel'} style={rootStyle} data-mode={desktop ? 'host' : 'browser'}>
      {/* The pointer and the corner grip stand on the frame, outside the part that scrolls: inside
          it the pointer would be clipped at the edge it is meant to cross, and would widen what
          scrolls into a sideways scroll. */}
      {pointerSide !== 'none' && <span className={`pemo-panel-pointer is-${pointerSide}`} />}
      <div className="pemo-panel-scroll">
        <PanelHeader
          texts={texts}
          own={own}
          settingsOpen={settingsOpen}
          onboardingOpen={onboarding.onboardingOpen}
          appVersion={updates.appVersion}
          accentHex={activeRole.accentHex}
          pinned={pinned}
          onDragStart={props.onHeaderDragStart}
          onSwitchLocale={switchLocale}
          onToggleSettings={() => (settingsOpen ? closeSettings() : openSettings('all'))}
          onCloseSettings={closeSettings}
          onTogglePin={props.onTogglePin}
          onClose={props.onClose}
        />

        {settingsOpen ? (
          <SettingsHub
            t={texts}
            locale={locale}
            desktop={desktop}
            prefs={prefs}
            hub={hub}
            updates={updates}
            modelSettings={modelSettings}
            connection={{ isTesting: connTesting, result: shownConnResult, run: runConnectionTest }}
            roles={allRoles}
            searchRef={songSearch}
            petSection={<CompanionSettings t={texts} locale={locale} activeExpert={activeRole.id} />}
            onModelSettings={updateModelSettings}
            onWrite={writePreferences}
            onReopenGuide={() => {
              closeSettings();
              onboarding.openGuide();
            }}
          />
        ) : onboarding.onboardingOpen ? (
          <OnboardingView
            t={texts}
            settings={modelSettings}
            audio={prefs.audio}
            perchStatus={hub.perchStatus}
            isTestingConn={connTesting}
            connTestResult={shownConnResult}
            panelShortcut={hub.reportedPanelShortcut ?? DEFAULT_PANEL_SHORTCUT}
            onUpdateModelSettings={updateModelSettings}
            onTestConnection={runConnectionTest}
            onUpdateAudio={hub.updateAudio}
            onSelectToneMode={hub.chooseToneMode}
            onToggleAutoPerch={hub.togglePerch}
            onGrantAccessibility={hub.grantAccessibility}
            onSkip={() => void onboarding.finish('skipped')}
            onComplete={() => void onboarding.finish('completed')}
          />
        ) : (
          <>
            {updates.pendingUpdate && (
              <UpdateCard
                t={texts}
                locale={locale}
                update={updates.pendingUpdate}
                isInstalling={updates.installing}
                progress={updates.progress}
                installResult={updates.installResult}
                onInstall={() => void updates.install()}
                onDismissOptional={updates.dismiss}
                onOpenManualDownload={updates.openManualDownload}
              />
            )}
            <RoleBar
              texts={texts}
              locale={locale}
              roles={allRoles}
              roleChoice={roleChoice}
              badge={badge}
              editable={customRoles.some((r) => r.id === roleChoice)}
              onChoose={chooseRole}
              onAdd={() => setDrawer({ ...EMPTY_ROLE_DRAFT })}
              onEdit={editRole}
            />
            {drawer && <CustomRoleDrawer texts={texts} draft={drawer} onChange={setDrawer} onSave={saveRole} onDelete={deleteRole} onCancel={() => setDrawer(null)} />}
            {modelSettings.providerMode === 'deepseek' && !resolved.isComplete && (
              <label className="pemo-inline-key-bar">
                <span className="pemo-inline-key-label">{texts.apiKeyBannerDeepseek}</span>
                <input ref={keyField} className="pemo-text-input" type="password" value={modelSettings.deepseekApiKey} placeholder={texts.apiKeyPlaceholder} onChange={(e) => updateModelSettings({ deepseekApiKey: e.target.value })} />
              </label>
            )}
            {modelSettings.providerMode === 'custom' && !resolved.isComplete && (
              <button type="button" className="pemo-inline-key-bar is-custom" onClick={() => openSettings('model')}>
                {texts.missingCustomFieldsHint}
              </button>
            )}
            <section className={showOutput ? 'pemo-input-card' : 'pemo-input-card is-expanded'}>
              <div className="pemo-input-lines">
                {/* The hidden copy gives the box its height; the trailing mark keeps a final empty line. */}
                <div className="pemo-input-measure" aria-hidden="true">
                  {(rawInput || texts.inputPlaceholder) + '\u200b'}
                </div>
                <textarea
                  ref={textArea}
                  className="pemo-main-textarea"
                  rows={1}
                  value={rawInput}
                  placeholder={texts.inputPlaceholder}
                  onChange={(e) => {
                    setRawInput(e.target.value);
                    setDraft(null);
                    setError(null);
                  }}
                  onCompositionStart={() => setComposing(true)}
                  onCompositionEnd={() => setComposing(false)}
                  onKeyDown={onInputKey}
                />
              </div>
              <div className="pemo-input-toolbar">
                <div className="pemo-input-quick-btns">
                  <button type="button" className="pemo-ghost-btn" onClick={() => void paste()}>
                    {texts.pasteBtn}
                  </button>
                  {rawInput ? (
                    <button type="button" className="pemo-ghost-btn" onClick={clearButton}>
                      {texts.clearBtn}
                    </button>
                  ) : (
                    draft !== null && (
                      <button type="button" className="pemo-ghost-btn" data-restore-draft="" onClick={restoreDraft}>
                        {texts.restoreDraftBtn}
                      </button>
                    )
                  )}
                </div>
                <ToolbarChips
                  texts={texts}
                  own={own}
                  locale={locale}
                  audio={prefs.audio}
                  triageMode={triageMode}
                  modelSettings={modelSettings}
                  depth={depth}
                  onOpenSoundSettings={openSoundSettings}
                  onCycleTriage={cycleTriage}
                  onChangeDepth={changeDepth}
                />
              </div>
            </section>
            {error && <p className="pemo-error-bar">{error}</p>}
            <button type="button" className="pemo-generate-btn" disabled={generating} onClick={() => void generate()}>
              {generating ? texts.generatingBtn : texts.generateBtn}
            </button>
            {showOutput && (
              <OutputCard
                texts={texts}
                generatingPlaceholder={own.generatingPlaceholder}
                locale={locale}
                output={output}
                generating={generating}
                copied={copied}
                triage={triage}
                missing={missing}
                onCopy={(event) => void copy(event)}
                onAppend={append}
              />
            )}
          </>
        )}
      </div>
      {props.onResizeCornerPointerDown && <span className="pemo-resize-grip" title={own.resizeTip} onPointerDown={props.onResizeCornerPointerDown} />}
    </div>
  );
}
