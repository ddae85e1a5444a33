// The drawer that creates or edits a custom expert role.
import { CUSTOM_ROLE_PALETTE } from '../catalogues';
import { type UiStrings } from '../i18n';

export interface CustomRoleDraft {
  editingId: string | null;
  name: string;
  guidelines: string;
  keywords: string;
  accentHex: string;
}

export const EMPTY_ROLE_DRAFT: CustomRoleDraft = { editingId: null, name: '', guidelines: '', keywords: '', accentHex: CUSTOM_ROLE_PALETTE[0] };

export interface CustomRoleDrawerProps {
  texts: UiStrings;
  draft: CustomRoleDraft;
  onChange: (draft: CustomRoleDraft) => void;
  onSave: () => void;
  onDelete: () => void;
  onCancel: () => void;
}

export function CustomRoleDrawer({ texts, draft, onChange, onSave, onDelete, onCancel }: CustomRoleDrawerProps) {
  const set = (part: Partial<CustomRoleDraft>) => onChange({ ...draft, ...part });
  return (
    <section className="pemo-drawer-card">
      <header className="pemo-drawer-header">
        <strong>{draft.editingId ? texts.customRoleModalTitleEdit : texts.customRoleModalTitleNew}</strong>
        <span className="pemo-inline-btn-group">
          {draft.editingId && (
            <button type="button" className="pemo-mini-btn is-danger is-compact" onClick={onDelete}>
              {texts.deleteRoleBtn}
            </button>
          )}
          <button type="button" className="pemo-mini-btn is-subtle is-compact" onClick={onCancel}>
            {texts.cancelBtn}
          </button>
        </span>
      </header>
      <label className="pemo-field-group">
        {texts.customRoleNameLabel}
        <input className="pemo-text-input" value={draft.name} placeholder={texts.customRoleNamePlaceholder} onChange={(e) => set({ name: e.target.value })} />
      </label>
      <label className="pemo-field-group">
        {texts.customRoleSpecLabel}
        <textarea className="pemo-mini-textarea" rows={2} value={draft.guidelines} placeholder={texts.customRoleSpecPlaceholder} onChange={(e) => set({ guidelines: e.target.value })} />
      </label>
      <label className="pemo-field-group">
        {texts.customRoleKeywordsLabel}
        <input className="pemo-text-input" value={draft.keywords} placeholder={texts.customRoleKeywordsPlaceholder} onChange={(e) => set({ keywords: e.target.value })} />
      </label>
      <div className="pemo-color-row">
        {CUSTOM_ROLE_PALETTE.map((colour) => (
          <button
            key={colour}
            type="button"
            aria-label={colour}
            className={colour === draft.accentHex ? 'pemo-swatch is-selected' : 'pemo-swatch'}
            style={{ background: colour }}
            onClick={() => set({ accentHex: colour })}
          />
        ))}
      </div>
      <button type="button" className="pemo-mini-btn is-primary" disabled={!draft.name.trim()} onClick={onSave}>
        {texts.saveRoleBtn}
      </button>
    </section>
  );
}
