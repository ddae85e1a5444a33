// One line of the assembled script, spoken by the persona in effect, with "another one".
import { RefreshCw } from 'lucide-react';
import type { UiStrings } from '../i18n';

export function AuditionStrip({ t, speaker, line, onSample }: { t: UiStrings; speaker: string; line: string; onSample(): void }) {
  return (
    <div className="pemo-live-audition-strip">
      <span className="pemo-live-speaker-tag">{speaker}</span>
      <span className="pemo-live-audition-copy">
        <span className="pemo-live-audition-text">{line}</span>
      </span>
      <button type="button" className="pemo-mini-pill-btn" title={t.companionCard.sampleTip} onClick={onSample}>
        <RefreshCw size={10} /> {t.companionCard.sampleBtn}
      </button>
    </div>
  );
}
