// The panel's model: the window's kept values and the panel's working state with every action its
// parts take. The window makes it, so the state outlives the panel's view.
import { useRef } from 'react';
import type { SettingsTab } from '../shared/hubRules';
import { useInputActions } from './useInputActions';
import type { OptimizerPreferences } from './useOptimizerPreferences';
import { usePromptRun, type PanelEvents } from './usePromptRun';
import type { PromptSession } from './usePromptSession';
import { useRoleChoice } from './useRoleChoice';

export interface PromptPanelServices {
  desktop: boolean;
  pinned: boolean;
  events: PanelEvents;
  openSettings(tab: SettingsTab): void;
  openSoundSettings(): void;
}

export type PromptPanelModel = ReturnType<typeof usePromptPanel>;

export function usePromptPanel(kept: OptimizerPreferences, session: PromptSession, services: PromptPanelServices) {
  const textArea = useRef<HTMLTextAreaElement>(null);
  const keyField = useRef<HTMLInputElement>(null);
  const { openSettings } = services;
  const run = usePromptRun(session, { ...services, kept: kept.current, textArea, keyField });
  const roles = useRoleChoice(session, kept);
  const input = useInputActions(session, kept, textArea, run.generate);
  return { kept, session, run, roles, input, textArea, keyField, desktop: services.desktop, openSettings, openSoundSettings: services.openSoundSettings };
}
