// A labelled one-line text field of the settings.
export interface TextFieldProps {
  label: string;
  value: string;
  type?: 'text' | 'password';
  placeholder?: string;
  onChange(value: string): void;
}

export function TextField({ label, value, type = 'text', placeholder, onChange }: TextFieldProps) {
  return (
    <label className="pemo-field-group">
      <span className="pemo-sub-heading">{label}</span>
      <input className="pemo-text-input" type={type} value={value} placeholder={placeholder} autoComplete="off" spellCheck={false} onChange={(e) => onChange(e.target.value)} />
    </label>
  );
}
