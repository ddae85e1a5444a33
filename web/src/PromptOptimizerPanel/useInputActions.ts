// What the panel's input card does: typing (with its cue and the generate chord), pasting, clearing,
// restoring the saved draft and cycling the triage mode.
import type { KeyboardEvent, RefObject } from 'react';
import { playInteractionSfx } from '../host/commands';
import { isGenerateChord, isTypingCueKey, nextTriageMode } from './panelDecisions';
import type { OptimizerPreferences } from './useOptimizerPreferences';
import type { PromptSession } from './usePromptSession';

export function useInputActions(session: PromptSession, kept: OptimizerPreferences, textArea: RefObject<HTMLTextAreaElement>, generate: () => Promise<void>) {
  const { draft, setRawInput, setDraft, setError } = session;

  const type = (text: string) => {
    setRawInput(text);
    setDraft(null);
    setError(null);
  };

  const onInputKey = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (isGenerateChord(event, session.composing || event.nativeEvent.isComposing)) {
      event.preventDefault();
      void generate();
      return;
    }
    const audio = kept.prefs.audio;
    if (audio?.enabled !== false && audio?.typingSoundEnabled !== false && isTypingCueKey(event)) playInteractionSfx('typing_key_local');
  };

  const paste = async () => {
    try {
      const text = await navigator.clipboard.readText();
      if (text) type(text);
    } catch {
      // Only the focus below.
    }
    textArea.current?.focus();
  };

  const clear = () => {
    session.clearAll();
    setDraft(null);
    textArea.current?.focus();
  };

  const restoreDraft = () => {
    if (draft === null) return;
    type(draft);
    textArea.current?.focus();
  };

  const cycleTriage = () => kept.write({ magicOptimize: { ...kept.prefs.magicOptimize, triageMode: nextTriageMode(session.triageMode) } });

  return { type, onInputKey, paste, clear, restoreDraft, cycleTriage };
}
