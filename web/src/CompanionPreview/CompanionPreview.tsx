// The scene rehearsal: pick a scene and one of its lines, and the character acts out a reaction
// that can speak it, scaled down, with the speaker, the line and what it shows. Needs neither the
// back end nor the companion engine.
import { ChevronRight, RotateCcw } from 'lucide-react';
import { useEffect, useState } from 'react';
import { PemoCharacter } from '../PemoCharacter';
import { COMPANION_SCENES, type CompanionProfile, type CompanionScene } from '../companionData';
import { type Locale } from '../host';
import { type UiStrings } from '../i18n';
import { entriesOf, nextAfter, performanceOf, pick } from './scenePerformance';

export interface CompanionPreviewProps {
  profile: CompanionProfile;
  locale: Locale;
  activeExpert: string;
  t: UiStrings['companionPreview'];
}

const byLineId = (entry: { line: { id: string } }) => entry.line.id;
const byRuleId = (rule: { id: string }) => rule.id;

export function CompanionPreview({ profile, locale, activeExpert, t }: CompanionPreviewProps) {
  const [scene, setScene] = useState<CompanionScene>('arrive');
  const [lineId, setLineId] = useState('');
  const [reactionId, setReactionId] = useState('');
  const [performanceSerial, setPerformanceSerial] = useState(0);
  const [cancelSerial, setCancelSerial] = useState(0);

  const entries = entriesOf(profile, scene);
  const entry = pick(entries, lineId, byLineId);
  const reaction = entry && pick(entry.reactions, reactionId, byRuleId);
  const currentLineId = entry?.line.id ?? '';
  const currentReactionId = reaction?.id ?? '';

  // A new line, reaction, profile or language is a new take: the fallback to the first becomes
  // the selection and the gesture starts again.
  useEffect(() => {
    setLineId(currentLineId);
    setReactionId(currentReactionId);
    setPerformanceSerial((serial) => serial + 1);
  }, [profile, locale, currentLineId, currentReactionId]);

  // A validated profile gives every scene a line and every line a reaction.
  if (!entry || !reaction) return null;
  const take = performanceOf(profile, scene, reaction, performanceSerial);
  const chooseScene = (next: CompanionScene) => {
    setScene(next);
    setLineId('');
  };
  const chooseLine = (next: string) => {
    setLineId(next);
    setReactionId('');
  };
  const replay = () => {
    setCancelSerial((serial) => serial + 1);
    setPerformanceSerial((serial) => serial + 1);
  };

  return (
    <div className="pemo-preview-body">
      <p className="pemo-helper-note">{t.hint}</p>
      <div className="pemo-preview-controls">
        <label className="pemo-preview-field">
          {t.scene}
          <select className="pemo-text-input" value={scene} onChange={(e) => chooseScene(e.target.value as CompanionScene)}>
            {COMPANION_SCENES.map((s) => (
              <option key={s} value={s}>
                {t.scenes[s]}
              </option>
            ))}
          </select>
        </label>
        <label className="pemo-preview-field">
          {t.line}
          <select className="pemo-text-input" value={entry.line.id} onChange={(e) => chooseLine(e.target.value)}>
            {entries.map((e, at) => (
              <option key={e.line.id} value={e.line.id}>
                {`${at + 1}/${entries.length} · ${t.lengths[e.line.length]}`}
              </option>
            ))}
          </select>
        </label>
      </div>
      <div className="pemo-preview-take">
        <div className="pemo-preview-figure" aria-hidden="true" data-preview-state={take.target}>
          <div className="pemo-preview-scale">
            <PemoCharacter
              motionState={take.motion}
              expression={reaction.emotion}
              interactive={false}
              cancelSerial={cancelSerial}
              activeExpert={activeExpert}
              wallPose={take.wallPose}
              ambient={take.ambient}
            />
          </div>
        </div>
        <div className="pemo-preview-caption" lang={locale}>
          <span className="pemo-preview-speaker">{profile.persona.name[locale]}</span>
          <div aria-live="polite" aria-atomic="true">
            <p className="pemo-preview-line">{entry.line.text[locale]}</p>
            <dl className="pemo-preview-performance">
              <dt>{t.expression}</dt>
              <dd>{t.emotions[reaction.emotion]}</dd>
              <dt>{t.action}</dt>
              <dd>{`${t.poses[take.poseName as keyof typeof t.poses]} · ${t.gestures[reaction.gesture]}`}</dd>
            </dl>
          </div>
        </div>
      </div>
      <div className="pemo-preview-actions">
        <button type="button" className="pemo-mini-btn" onClick={replay}>
          <RotateCcw size={12} aria-hidden />
          {t.replay}
        </button>
        {entry.reactions.length > 1 ? (
          <button type="button" className="pemo-mini-btn" onClick={() => setReactionId(nextAfter(entry.reactions, reaction.id, byRuleId)!.id)}>
            {t.nextAction}
          </button>
        ) : null}
        <button
          type="button"
          className="pemo-mini-btn"
          disabled={entries.length < 2}
          onClick={() => setLineId(nextAfter(entries, entry.line.id, byLineId)!.line.id)}
        >
          {t.next}
          <ChevronRight size={12} aria-hidden />
        </button>
      </div>
    </div>
  );
}
