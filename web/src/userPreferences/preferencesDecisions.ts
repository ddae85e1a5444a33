// When the panel offers the first-run setup, and whether opening it clears the last input.
import { hasApiKey } from './preferencesNormaliser';

export function shouldShowOnboarding(record: unknown): boolean {
  const r = (typeof record === 'object' && record !== null ? record : {}) as {
    onboarding?: { status?: unknown };
    clientProfile?: unknown;
  };
  const status = r.onboarding?.status ?? 'pending';
  return status === 'pending' && !hasApiKey(r.clientProfile ?? null);
}

export interface AutoClearDecision {
  shouldClear: boolean;
  // The input to offer back, when it was never copied.
  savedDraft: string | null;
}

export function decideAutoClear(
  openCount: number,
  autoClearOnOpen: boolean,
  generating: boolean,
  rawInput: string,
  copied: boolean,
): AutoClearDecision {
  if (openCount <= 0 || !autoClearOnOpen || generating) return { shouldClear: false, savedDraft: null };
  return { shouldClear: true, savedDraft: rawInput.trim() !== '' && !copied ? rawInput : null };
}
