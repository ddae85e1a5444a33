// The prompt optimizer panel: type a rough request, pick a role and a depth, stream an improved
// prompt, audit it and copy it. The optimizer window shows it as its main view; its state is the
// window's (usePromptPanel), so it survives the settings and the first-run guide.
import { useMemo } from 'react';
import { expertRoleTitle, listExpertRoles, type ExpertRole } from '../catalogues';
import { UiDictionary, type UiStrings } from '../i18n';
import { type Locale } from '../host';
import { CustomRoleDrawer, EMPTY_ROLE_DRAFT } from './CustomRoleDrawer';
import { InputCard } from './InputCard';
import { KeyBars } from './KeyBars';
import { OutputCard } from './OutputCard';
import { panelTexts } from './panelTexts';
import { RoleBar } from './RoleBar';
import type { PromptPanelModel } from './usePromptPanel';
import type { PromptSession } from './usePromptSession';

// The active role's name, or what automatic matching has found (or is still looking for).
function roleBadge(session: PromptSession, texts: UiStrings, locale: Locale, activeRole: ExpertRole): string {
  const { roleChoice, generating, matchedRole } = session;
  if (roleChoice !== 'auto') return expertRoleTitle(activeRole, locale);
  if (generating && !matchedRole) return texts.autoMatchingBadge;
  return texts.autoMatchedPrefix + (matchedRole?.title ?? expertRoleTitle(activeRole, locale));
}

export function PromptOptimizerPanel({ panel }: { panel: PromptPanelModel }) {
  const { kept, session, run, roles } = panel;
  const { locale, customRoles } = kept;
  const texts = UiDictionary[locale];
  const allRoles = useMemo(() => listExpertRoles(customRoles), [customRoles]);
  const { drawer, setDrawer, output, generating } = session;
  const showOutput = output !== '' || generating;
  return (
    <>
      <RoleBar
        texts={texts}
        locale={locale}
        roles={allRoles}
        roleChoice={session.roleChoice}
        badge={roleBadge(session, texts, locale, session.activeRole)}
        editable={customRoles.some((r) => r.id === session.roleChoice)}
        onChoose={roles.chooseRole}
        onAdd={() => setDrawer({ ...EMPTY_ROLE_DRAFT })}
        onEdit={roles.editRole}
      />
      {drawer && <CustomRoleDrawer texts={texts} draft={drawer} onChange={setDrawer} onSave={roles.saveRole} onDelete={roles.deleteRole} onCancel={() => setDrawer(null)} />}
      <KeyBars panel={panel} />
      <InputCard panel={panel} expanded={!showOutput} />
      {session.error && <p className="pemo-error-bar">{session.error}</p>}
      <button type="button" className="pemo-generate-btn" disabled={generating} onClick={() => void run.generate()}>
        {generating ? texts.generatingBtn : texts.generateBtn}
      </button>
      {showOutput && (
        <OutputCard
          texts={texts}
          generatingPlaceholder={panelTexts(locale).generatingPlaceholder}
          locale={locale}
          output={output}
          generating={generating}
          copied={session.copied}
          triage={session.triage}
          missing={session.missing}
          onCopy={(event) => void run.copy(event)}
          onAppend={run.append}
        />
      )}
    </>
  );
}
