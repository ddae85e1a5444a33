// The streamed result: copy button, triage summary, must-keep audit with Append, and the text.
import { TriangleAlert } from 'lucide-react';
import type { MouseEvent } from 'react';
import type { Locale } from '../host';
import type { UiStrings } from '../i18n';
import type { TriageResult } from './generation';
import { outputSegments } from './outputSegments';

const SEGMENT_STYLE = { display: 'block' } as const;

export interface OutputCardProps {
  generatingPlaceholder: string;
  texts: UiStrings;
  locale: Locale;
  output: string;
  generating: boolean;
  copied: boolean;
  triage: TriageResult | null;
  missing: readonly string[];
  onCopy: (event: MouseEvent) => void;
  onAppend: () => void;
}

export function OutputCard({ texts, generatingPlaceholder, locale, output, generating, copied, triage, missing, onCopy, onAppend }: OutputCardProps) {
  return (
    <section className="pemo-output-card">
      <header className="pemo-output-header">
        <span>{texts.outputLabel}</span>
        <button type="button" className={copied ? 'pemo-copy-btn is-copied' : 'pemo-copy-btn'} title={texts.copyHoldAltTip} disabled={!output || generating} onClick={onCopy}>
          {copied ? texts.copiedBtn : texts.copyBtn}
        </button>
      </header>
      {triage?.triggered && triage.intent && (
        <p className="pemo-triage-summary-bar">
          <span className="pemo-triage-intent-text">
            {texts.triageSummaryPrefix}
            {triage.intent}
          </span>
          {triage.ambiguities && (
            <span className="pemo-triage-ambiguity-tag">
              {texts.triageAmbiguityPrefix}
              {triage.ambiguities}
            </span>
          )}
        </p>
      )}
      {!generating && missing.length > 0 && (
        <p className="pemo-fidelity-bar">
          <TriangleAlert size={12} className="pemo-fidelity-icon" />
          <span className="pemo-fidelity-copy">
            {texts.fidelityMissingPrefix}
            {missing.map((t) => '`' + t + '`').join(locale === 'en' ? ', ' : '、')}
          </span>
          <button type="button" className="pemo-fidelity-append-btn" onClick={onAppend}>
            {texts.fidelityAppendBtn}
          </button>
        </p>
      )}
      <pre className="pemo-output-pre">
        {output
          ? outputSegments(output).map((segment, index) => (
              <span key={index} className="pemo-output-segment" style={SEGMENT_STYLE}>
                {segment}
              </span>
            ))
          : generating && generatingPlaceholder}
      </pre>
    </section>
  );
}
