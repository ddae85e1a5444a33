// The four typing sounds, chosen (and previewed) with one press.
import type { TypingToneMode } from '../host';
import type { UiStrings } from '../i18n';

type TextKey = keyof UiStrings & `sfxTone${string}`;
const CARDS: ReadonlyArray<{ mode: TypingToneMode; emoji: string; title: TextKey; sub: TextKey }> = [
  { mode: 'pebble', emoji: '🪨', title: 'sfxTonePebbleShort', sub: 'sfxTonePebbleSub' },
  { mode: 'piano', emoji: '🎹', title: 'sfxTonePianoShort', sub: 'sfxTonePianoSub' },
  { mode: 'music_box', emoji: '🎐', title: 'sfxToneMusicBoxShort', sub: 'sfxToneMusicBoxSub' },
  { mode: 'chord_flow', emoji: '✨', title: 'sfxToneChordFlowShort', sub: 'sfxToneChordFlowSub' },
];

export interface ToneModeCardsProps {
  t: UiStrings;
  mode: TypingToneMode;
  onSelect(mode: TypingToneMode): void;
}

export function ToneModeCards({ t, mode, onSelect }: ToneModeCardsProps) {
  return (
    <div className="pemo-tone-cards-grid" role="group" aria-label={t.sfxToneModeLabel}>
      {CARDS.map((card) => (
        <button
          key={card.mode}
          type="button"
          className={card.mode === mode ? 'pemo-tone-card is-active' : 'pemo-tone-card'}
          aria-pressed={card.mode === mode}
          data-mode={card.mode}
          onClick={() => onSelect(card.mode)}
        >
          <span className="pemo-tone-emoji">{card.emoji}</span>
          <span className="pemo-tone-card-body">
            <span className="pemo-tone-card-title">{t[card.title] as string}</span>
            <span className="pemo-tone-card-sub">{t[card.sub] as string}</span>
          </span>
        </button>
      ))}
    </div>
  );
}
