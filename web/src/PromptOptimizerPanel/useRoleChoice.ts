// The panel's role and depth choices: picking a role (or automatic matching), creating, editing and
// deleting custom roles in the drawer (the other windows hear of it), and the thinking depth kept
// per role.
import { useCallback } from 'react';
import { buildCustomRole } from '../catalogues';
import { frontendBus } from '../bus';
import { withDepth, type ThinkingDepth } from './thinkingDepth';
import type { OptimizerPreferences } from './useOptimizerPreferences';
import type { PromptSession } from './usePromptSession';

export function useRoleChoice(session: PromptSession, kept: OptimizerPreferences) {
  const { drawer, roleChoice, setRoleChoice, setDepthOverride, setMatchedRole, setDrawer } = session;
  const { customRoles, keepRoles, keepDepthMap, current } = kept;

  const chooseRole = useCallback(
    (choice: string) => {
      setRoleChoice(choice);
      setDepthOverride(null);
      if (choice !== 'auto') setMatchedRole(null);
    },
    [setRoleChoice, setDepthOverride, setMatchedRole],
  );

  const saveRole = () => {
    if (!drawer || !drawer.name.trim()) return;
    const role = buildCustomRole({ id: drawer.editingId ?? undefined, name: drawer.name, customRules: drawer.guidelines, keywordsRaw: drawer.keywords, accentHex: drawer.accentHex });
    keepRoles(drawer.editingId ? customRoles.map((r) => (r.id === drawer.editingId ? role : r)) : [...customRoles, role]);
    chooseRole(role.id);
    setDrawer(null);
    frontendBus.emit({ type: 'PERSONAS_UPDATED' });
  };

  const deleteRole = () => {
    if (!drawer?.editingId) return;
    keepRoles(customRoles.filter((r) => r.id !== drawer.editingId));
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

  const changeDepth = useCallback(
    (next: ThinkingDepth) => {
      const map = withDepth(current().depthMap, session.now.current.activeRole.id, next);
      setDepthOverride(next);
      keepDepthMap(map);
    },
    [current, session.now, setDepthOverride, keepDepthMap],
  );

  return { chooseRole, saveRole, deleteRole, editRole, changeDepth };
}
