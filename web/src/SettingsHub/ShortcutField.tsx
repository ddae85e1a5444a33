// A shortcut's edit field with its apply button, which reads "Saved" for a moment after success.
import type { UiStrings } from '../i18n';

export interface ShortcutFieldProps {
  t: UiStrings;
  label: string;
  draft: string;
  applied: boolean;
  onDraft(draft: string): void;
  onApply(): void;
}

export function ShortcutField({ t, label, draft, applied, onDraft, onApply }: ShortcutFieldProps) {
  return (
    <label className="pemo-shortcut-row">
      <span className="pemo-sub-heading">{label}</span>
      <span className="pemo-shortcut-controls">
        <input
          className="pemo-text-input"
          value={draft}
          spellCheck={false}
          onChange={(e) => onDraft(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter') onApply();
          }}
        />
        <button type="button" className="pemo-mini-btn is-primary" onClick={onApply}>
          {applied ? t.shortcutApplied : t.shortcutApplyBtn}
        </button>
      </span>
    </label>
  );
}
