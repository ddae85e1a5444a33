// How often the character speaks, and a one-hour mute of its bubbles.
import { BellOff } from 'lucide-react';
import { TEMPO_MODES, type CompanionOverlay, type TempoMode } from '../companionData';
import { type UiStrings } from '../i18n';

export interface TempoRowProps {
  t: UiStrings;
  overlay: CompanionOverlay;
  muted: boolean;
  onTempo(tempo: TempoMode): void;
  onMute(): void;
}

export function TempoRow({ t, overlay, muted, onTempo, onMute }: TempoRowProps) {
  const card = t.companionCard;
  const labels: Record<TempoMode, string> = { silent: card.tempoSilent, balanced: card.tempoBalanced, lively: card.tempoLively };
  return (
    <div className="pemo-tempo-row">
      <div className="pemo-segmented-tabs is-3col pemo-tempo-tabs" role="radiogroup" aria-label={card.tempoLabel}>
        {TEMPO_MODES.map((tempo) => {
          const active = !muted && tempo === overlay.tempoMode;
          return (
            <button key={tempo} type="button" role="radio" aria-checked={active} className={active ? 'pemo-seg-tab is-active' : 'pemo-seg-tab'} data-tempo={tempo} onClick={() => onTempo(tempo)}>
              {labels[tempo]}
            </button>
          );
        })}
      </div>
      <button type="button" className={muted ? 'pemo-mini-pill-btn is-active' : 'pemo-mini-pill-btn'} title={card.muteTip} data-mute="" onClick={onMute}>
        <BellOff size={10} /> {muted ? card.mutedPill : card.muteHourPill}
      </button>
    </div>
  );
}
