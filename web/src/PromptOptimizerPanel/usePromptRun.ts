// The panel's request from start to copy: checks the input and the model settings, streams the
// improved prompt (shown once a frame), copies it and may close the window after, and appends the
// must-keep tokens the model dropped.
import { useCallback, useEffect, useRef, type MouseEvent, type RefObject } from 'react';
import { copyPromptToClipboard, playInteractionSfx } from '../host/commands';
import { expertRoleTitle, findExpertRole, listExpertRoles } from '../catalogues';
import { UiDictionary } from '../i18n';
import { resolveModelSettings } from '../shared/modelSettings';
import type { SettingsTab } from '../shared/hubRules';
import { FrameBatchedText } from './frameBatchedText';
import { generatePrompt } from './generation';
import { COPY_CLOSE_DELAY_MS, COPY_MARK_MS, staysOpenAfterCopy } from './panelDecisions';
import { appendPreservedConstraints } from './preprocess';
import type { PromptSession } from './usePromptSession';
import type { KeptValues } from './useOptimizerPreferences';

// What the window around the panel hears of a request.
export interface PanelEvents {
  onAutoCollapseAfterCopy?: () => void;
  onThinkingStart?: (roleId: string) => void;
  onOptimizeDone?: (roleId: string) => void;
  onPromptCopied?: () => void;
}

export interface PromptRunServices {
  desktop: boolean;
  pinned: boolean;
  events: PanelEvents;
  kept: () => KeptValues;
  textArea: RefObject<HTMLTextAreaElement>;
  keyField: RefObject<HTMLInputElement>;
  openSettings: (tab: SettingsTab) => void;
}

export function usePromptRun(session: PromptSession, services: PromptRunServices) {
  const use = useRef(services);
  use.current = services;
  const copyTimer = useRef<ReturnType<typeof setTimeout>>();
  const generation = useRef<AbortController | null>(null);
  const { roleChoice, output, missing, setOutput, setMissing, setCopied, setError, setDraft } = session;

  // False (and nothing started) when the input or the model settings are not ready.
  const ready = useCallback((input: string) => {
    const { kept, textArea, keyField, openSettings } = use.current;
    const { locale, modelSettings } = kept();
    const texts = UiDictionary[locale];
    if (!input) {
      setError(texts.emptyInputHint);
      textArea.current?.focus();
      return false;
    }
    if (resolveModelSettings(modelSettings).isComplete) return true;
    if (modelSettings.providerMode === 'custom') {
      setError(texts.missingCustomFieldsHint);
      openSettings('model');
    } else {
      setError(texts.missingDeepseekKeyHint);
      keyField.current?.focus();
    }
    return false;
  }, [setError]);

  const generate = useCallback(async () => {
    const now = session.now.current;
    if (now.generating) return;
    const input = now.rawInput.trim();
    if (!ready(input)) return;
    const { kept, events } = use.current;
    const stored = kept();
    session.setGenerating(true);
    now.generating = true;
    setDraft(null);
    setError(null);
    setCopied(false);
    setOutput('');
    session.setTriage(null);
    setMissing([]);
    if (roleChoice === 'auto') session.setMatchedRole(null);
    let currentRole = now.activeRole.id;
    events.onThinkingStart?.(currentRole);
    const shownText = new FrameBatchedText(setOutput);
    const controller = new AbortController();
    generation.current = controller;
    try {
      const result = await generatePrompt({
        rawInput: input,
        isAutoRole: roleChoice === 'auto',
        thinkingMode: now.depth,
        triageMode: stored.prefs.magicOptimize?.triageMode ?? 'auto',
        role: now.activeRole,
        allRoles: listExpertRoles(stored.customRoles),
        locale: stored.locale,
        settings: stored.modelSettings,
        onUpdate: (text) => shownText.push(text),
        onRoleMatched: (id, title) => {
          const role = findExpertRole(id, kept().customRoles);
          currentRole = role.id;
          session.setMatchedRole({ id: role.id, title: title || expertRoleTitle(role, kept().locale) });
          use.current.events.onThinkingStart?.(role.id);
        },
        onTriageResolved: session.setTriage,
        onFidelityAudit: setMissing,
      }, { signal: controller.signal });
      shownText.cancel();
      setOutput(result);
      playInteractionSfx('optimize_done');
      use.current.events.onOptimizeDone?.(currentRole);
    } catch (reason) {
      shownText.flush();
      setError(reason instanceof Error ? reason.message : String(reason));
    } finally {
      if (generation.current === controller) generation.current = null;
      session.setGenerating(false);
    }
  }, [session, roleChoice, ready, setDraft, setError, setCopied, setOutput, setMissing]);

  const copy = useCallback(
    async (event: MouseEvent) => {
      const text = output.trim();
      if (!text) return;
      const { pinned, desktop, events } = use.current;
      const stays = staysOpenAfterCopy(pinned, event.altKey, desktop);
      clearTimeout(copyTimer.current);
      try {
        await copyPromptToClipboard(text);
        setCopied(true);
        setDraft(null);
        setError(null);
        events.onPromptCopied?.();
        if (!stays && events.onAutoCollapseAfterCopy) {
          copyTimer.current = setTimeout(() => {
            setCopied(false);
            use.current.events.onAutoCollapseAfterCopy?.();
          }, COPY_CLOSE_DELAY_MS);
        } else {
          copyTimer.current = setTimeout(() => setCopied(false), COPY_MARK_MS);
        }
      } catch (reason) {
        setCopied(false);
        const detail = reason instanceof Error && reason.message ? ` (${reason.message})` : '';
        setError(UiDictionary[use.current.kept().locale].copyFailedHint + detail);
      }
    },
    [output, setCopied, setDraft, setError],
  );
  useEffect(() => () => clearTimeout(copyTimer.current), []);
  // Closing the panel ends its request (in a plain browser; the back end's stream runs its course).
  useEffect(() => () => generation.current?.abort(), []);

  const append = useCallback(() => {
    if (missing.length === 0 || !output.trim()) return;
    setOutput(appendPreservedConstraints(output, missing, use.current.kept().locale === 'en'));
    setMissing([]);
    setCopied(false);
  }, [output, missing, setOutput, setMissing, setCopied]);

  return { generate, copy, append };
}
