// The panel's working state: the request being typed, the chosen or matched role and depth, the
// streamed result with its audit, the error line and the role drawer. It lives with the window, so
// a request survives a visit to the settings or the first-run guide.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { findExpertRole, matchExpertRole, type CustomExpertRole, type ExpertRole } from '../catalogues';
import { frontendBus } from '../bus';
import { type TriageMode } from '../host';
import type { CustomRoleDraft } from './CustomRoleDrawer';
import type { TriageResult } from './generation';
import { effectiveDepth, type ThinkingDepth } from './thinkingDepth';
import type { KeptValues } from './useOptimizerPreferences';

export interface MatchedRole {
  id: string;
  title: string;
}

export type PromptSession = ReturnType<typeof usePromptSession>;

function useActiveRole(roleChoice: string, matchedRole: MatchedRole | null, rawInput: string, customRoles: CustomExpertRole[]): ExpertRole {
  return useMemo(() => {
    if (roleChoice !== 'auto') return findExpertRole(roleChoice, customRoles);
    if (matchedRole) return findExpertRole(matchedRole.id, customRoles);
    return matchExpertRole(rawInput, customRoles);
  }, [roleChoice, matchedRole, rawInput, customRoles]);
}

export function usePromptSession(kept: Pick<KeptValues, 'customRoles' | 'depthMap' | 'prefs'>) {
  const [rawInput, setRawInput] = useState('');
  const [draft, setDraft] = useState<string | null>(null);
  const [composing, setComposing] = useState(false);
  const [roleChoice, setRoleChoice] = useState('auto');
  const [matchedRole, setMatchedRole] = useState<MatchedRole | null>(null);
  const [depthOverride, setDepthOverride] = useState<ThinkingDepth | null>(null);
  const [output, setOutput] = useState('');
  const [generating, setGenerating] = useState(false);
  const [triage, setTriage] = useState<TriageResult | null>(null);
  const [missing, setMissing] = useState<string[]>([]);
  const [copied, setCopied] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [drawer, setDrawer] = useState<CustomRoleDraft | null>(null);

  const activeRole = useActiveRole(roleChoice, matchedRole, rawInput, kept.customRoles);
  const depth = effectiveDepth(activeRole.id, kept.depthMap, depthOverride);
  const triageMode: TriageMode = kept.prefs.magicOptimize?.triageMode ?? 'auto';

  // Long-lived callbacks read the values from here; a request started is in it before the next render.
  const now = useRef({ rawInput, composing, generating, copied, drawer, depth, activeRole });
  now.current = { rawInput, composing, generating, copied, drawer, depth, activeRole };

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

  return {
    rawInput,
    setRawInput,
    draft,
    setDraft,
    composing,
    setComposing,
    roleChoice,
    setRoleChoice,
    matchedRole,
    setMatchedRole,
    setDepthOverride,
    output,
    setOutput,
    generating,
    setGenerating,
    triage,
    setTriage,
    missing,
    setMissing,
    copied,
    setCopied,
    error,
    setError,
    drawer,
    setDrawer,
    activeRole,
    depth,
    triageMode,
    now,
    clearAll,
  };
}

// The character window hears each change of the active role, not the first one.
export function useRoleAnnouncement(activeRoleId: string): void {
  const firstRoleRender = useRef(true);
  useEffect(() => {
    if (firstRoleRender.current) {
      firstRoleRender.current = false;
      return;
    }
    frontendBus.emit({ type: 'OPTIMIZER_ROLE_CHANGED', activeExpert: activeRoleId });
  }, [activeRoleId]);
}
