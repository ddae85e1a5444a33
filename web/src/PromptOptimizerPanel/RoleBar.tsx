// The expert-role bar: automatic matching, one pill per role, and the pill that adds a role.
import { Pencil, Plus } from 'lucide-react';
import { expertRoleLabel, type ExpertRole } from '../catalogues';
import { type Locale } from '../host';
import { type UiStrings } from '../i18n';

export interface RoleBarProps {
  texts: UiStrings;
  locale: Locale;
  roles: readonly ExpertRole[];
  roleChoice: string;
  badge: string;
  editable: boolean;
  onChoose: (choice: string) => void;
  onAdd: () => void;
  onEdit: () => void;
}

export function RoleBar({ texts, locale, roles, roleChoice, badge, editable, onChoose, onAdd, onEdit }: RoleBarProps) {
  return (
    <section className="pemo-role-section">
      <div className="pemo-role-meta-row">
        <span className="pemo-section-label">{texts.roleBarLabel}</span>
        <span className="pemo-active-role-badge">
          {badge}
          {editable && (
            <button type="button" className="pemo-inline-edit-btn" title={texts.customRoleModalTitleEdit} onClick={onEdit}>
              <Pencil size={12} />
            </button>
          )}
        </span>
      </div>
      <div className="pemo-role-pills">
        <button type="button" className={roleChoice === 'auto' ? 'pemo-role-pill is-selected' : 'pemo-role-pill'} onClick={() => onChoose('auto')}>
          {texts.autoRoleLabel}
        </button>
        {roles.map((role) => (
          <button
            key={role.id}
            type="button"
            data-role={role.id}
            className={roleChoice === role.id ? 'pemo-role-pill is-selected' : 'pemo-role-pill'}
            onClick={() => onChoose(role.id)}
          >
            <span className="pemo-role-dot" style={{ background: role.accentHex }} />
            {expertRoleLabel(role, locale)}
          </button>
        ))}
        <button type="button" className="pemo-role-pill is-add" onClick={onAdd}>
          <Plus size={12} />
          {texts.addCustomRoleBtn.replace(/^\+\s*/, '')}
        </button>
      </div>
    </section>
  );
}
