// A row of segments of which one is active.
export interface SegmentedChoiceProps<T extends string> {
  label: string;
  // False where a heading just above already says what is chosen: the label then only names the group.
  showLabel?: boolean;
  value: T;
  options: ReadonlyArray<[T, string]>;
  onChoose(value: T): void;
}

export function SegmentedChoice<T extends string>({ label, showLabel = true, value, options, onChoose }: SegmentedChoiceProps<T>) {
  return (
    <div className="pemo-field-group">
      {showLabel && <span className="pemo-sub-heading">{label}</span>}
      <div className={options.length === 3 ? 'pemo-segmented-tabs is-3col' : 'pemo-segmented-tabs'} role="radiogroup" aria-label={label}>
        {options.map(([id, text]) => (
          <button key={id} type="button" role="radio" aria-checked={id === value} className={id === value ? 'pemo-seg-tab is-active' : 'pemo-seg-tab'} onClick={() => onChoose(id)}>
            {text}
          </button>
        ))}
      </div>
    </div>
  );
}
