// One labelled switch, with an optional note under its title.
export interface SwitchRowProps {
  title: string;
  note?: string;
  checked: boolean;
  disabled?: boolean;
  onChange(checked: boolean): void;
}

export function SwitchRow({ title, note, checked, disabled, onChange }: SwitchRowProps) {
  return (
    <label className="pemo-switch-row">
      <span className="pemo-switch-copy">
        <span className="pemo-switch-title">{title}</span>
        {note && <span className="pemo-helper-note">{note}</span>}
      </span>
      <input type="checkbox" role="switch" className="pemo-switch-input" checked={checked} disabled={disabled} onChange={(e) => onChange(e.target.checked)} />
    </label>
  );
}
