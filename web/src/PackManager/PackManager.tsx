// The tone pack and pinned line manager, shown in place of the companion settings card: which
// packs are switched on, importing, exporting and removing pack files, the user's own lines, and
// the active line pool. Every change is a whole new overlay; the card's loader brings back the
// reassembled bundle.
import { useEffect, useMemo, useRef, useState } from 'react';
import { ArrowLeft, Download, RotateCcw, TriangleAlert, Upload, X } from 'lucide-react';
import {
  deleteCompanionPack,
  resetCompanionOverlay,
  saveCompanionOverlay,
  type CompanionBundle,
  type CompanionOverlay,
  type DialoguePack,
} from '../companionData';
import { rejectionText, type Locale } from '../host';
import { type UiStrings } from '../i18n';
import { ActiveLinePool } from './ActiveLinePool';
import { importPackFile, type PackFeedback } from './packImport';
import { PackGrid } from './PackGrid';
import {
  checkPinnedLineText,
  EXPORT_FILE_NAME,
  exportPackText,
  makePinnedLine,
  overlayCapNotices,
  packFileName,
  withMuteToggled,
  withNothingMuted,
  withoutPinnedLine,
  withPackToggled,
  withPinnedLine,
  withStarToggled,
  type PinnedLineChoice,
  type PoolGroup,
} from './packManagerRules';
import { PinnedLineComposer } from './PinnedLineComposer';

export interface PackManagerProps {
  bundle: CompanionBundle;
  locale: Locale;
  t: UiStrings;
  onBack: () => void;
}

const FIRST_CHOICE: PinnedLineChoice = { timingGroup: 'typing_flow', emotion: 'calm', frequency: 'normal' };

function downloadText(fileName: string, text: string): void {
  const url = URL.createObjectURL(new Blob([text], { type: 'application/json' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  link.click();
  URL.revokeObjectURL(url);
}

export function PackManager({ bundle, locale, t, onBack }: PackManagerProps) {
  const texts = t.packManager;
  const [lineText, setLineText] = useState('');
  const [choice, setChoice] = useState<PinnedLineChoice>(FIRST_CHOICE);
  const [lineError, setLineError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [feedback, setFeedback] = useState<PackFeedback | null>(null);
  const [poolGroup, setPoolGroup] = useState<PoolGroup>('all');
  const [poolQuery, setPoolQuery] = useState('');
  const fileInput = useRef<HTMLInputElement>(null);
  const root = useRef<HTMLDivElement>(null);
  const mounted = useRef(true);
  useEffect(() => {
    // It opens from the foot of a long card: the settings would stay scrolled there, in the middle
    // of the manager, with its back button and packs out of sight above.
    root.current?.scrollIntoView?.({ block: 'start' });
    return () => {
      mounted.current = false;
    };
  }, []);

  // Changes made before the loader brings back the reassembled bundle build on each other, so a
  // second click in quick succession does not undo the first.
  const unsaved = useRef<CompanionOverlay | null>(null);
  useEffect(() => {
    unsaved.current = null;
  }, [bundle]);
  const currentOverlay = () => unsaved.current ?? bundle.overlay;

  const save = (next: CompanionOverlay): Promise<void> => {
    unsaved.current = next;
    return saveCompanionOverlay(next).catch((reason: unknown) => {
      if (unsaved.current === next) unsaved.current = null;
      throw reason;
    });
  };
  const saveQuietly = (next: CompanionOverlay) => void save(next).catch(() => undefined);

  const togglePack = (packId: string) => {
    const next = withPackToggled(currentOverlay(), packId);
    if (next) saveQuietly(next);
    else setFeedback({ text: t.packsCapHint, isError: true });
  };

  const addLine = () => {
    if (saving) return;
    const checked = checkPinnedLineText(lineText, locale, t);
    if ('error' in checked) {
      setLineError(checked.error);
      return;
    }
    const next = withPinnedLine(currentOverlay(), makePinnedLine(checked.text, choice, Date.now()));
    if (!next) {
      setLineError(t.pinnedLinesCapHint);
      return;
    }
    setSaving(true);
    // The field clears only once the line is stored; a refusal is shown where the user typed.
    save(next)
      .then(() => {
        if (!mounted.current) return;
        setLineText('');
        setLineError(null);
      })
      .catch((reason: unknown) => {
        if (mounted.current) setLineError(rejectionText(reason));
      })
      .finally(() => {
        if (mounted.current) setSaving(false);
      });
  };

  const pickFile = async (input: HTMLInputElement) => {
    const file = input.files?.[0];
    input.value = '';
    if (!file) return;
    const outcome = await importPackFile(file, currentOverlay(), locale, t);
    if (mounted.current) setFeedback(outcome);
  };

  const removePack = (pack: DialoguePack) => {
    void deleteCompanionPack(packFileName(pack.id)).catch(() => undefined);
  };

  const exportLines = () => {
    try {
      downloadText(EXPORT_FILE_NAME, exportPackText(currentOverlay()));
    } catch {
      // A browser that refuses the download leaves nothing to show.
    }
  };

  const reset = () => {
    unsaved.current = null;
    resetCompanionOverlay()
      .then(() => {
        if (mounted.current) setFeedback({ text: texts.resetDone, isError: false });
      })
      .catch(() => undefined);
  };

  const pinnedIds = useMemo(() => new Set(bundle.overlay.pinnedLines.map((line) => line.id)), [bundle.overlay.pinnedLines]);
  const capNotices = overlayCapNotices(bundle.quarantined, t);

  return (
    <div ref={root} className="pemo-pack-manager">
      <div className="pemo-pack-chip-top">
        <button type="button" className="pemo-back-pill pemo-pack-back" onClick={onBack}>
          <ArrowLeft size={12} /> {texts.backBtn}
        </button>
        <span className="pemo-pack-footer">
          <button type="button" className="pemo-mini-pill-btn pemo-pack-import" title={texts.importTip} onClick={() => fileInput.current?.click()}>
            <Upload size={12} /> {texts.importBtn}
          </button>
          <button type="button" className="pemo-mini-pill-btn pemo-pack-export" title={texts.exportTip} onClick={exportLines}>
            <Download size={12} /> {texts.exportBtn}
          </button>
        </span>
        <input ref={fileInput} type="file" accept=".json,application/json" hidden onChange={(event) => void pickFile(event.currentTarget)} />
      </div>
      {bundle.quarantined.length > 0 && (
        <div className="pemo-pack-feedback-bar is-err pemo-pack-quarantine" role="status">
          <TriangleAlert size={12} /> {texts.quarantineNotice(bundle.quarantined.length)}
          {capNotices.map((notice) => (
            <p key={notice} className="pemo-pack-cap-notice">
              {notice}
            </p>
          ))}
        </div>
      )}
      {feedback && (
        <div className={feedback.isError ? 'pemo-pack-feedback-bar is-err pemo-pack-feedback' : 'pemo-pack-feedback-bar pemo-pack-feedback'}>
          <span className="pemo-pack-feedback-text">{feedback.text}</span>{' '}
          <button type="button" className="pemo-song-search-clear pemo-pack-feedback-clear" aria-label={t.clearBtn} title={t.clearBtn} onClick={() => setFeedback(null)}>
            <X size={11} />
          </button>
        </div>
      )}
      <PackGrid t={t} locale={locale} activePackIds={bundle.overlay.activePackIds} externalPacks={bundle.externalPacks} onToggle={togglePack} onRemove={removePack} />
      <PinnedLineComposer
        t={t}
        locale={locale}
        lineText={lineText}
        choice={choice}
        lineError={lineError}
        saving={saving}
        onLineText={(text) => {
          setLineText(text);
          setLineError(null);
        }}
        onChoice={setChoice}
        onAdd={addLine}
      />
      <ActiveLinePool
        t={t}
        locale={locale}
        lines={bundle.config.dialogue}
        pinnedIds={pinnedIds}
        starredIds={bundle.overlay.starredLineIds}
        mutedCount={bundle.overlay.mutedLineIds.length}
        poolGroup={poolGroup}
        poolQuery={poolQuery}
        onPoolGroup={setPoolGroup}
        onPoolQuery={setPoolQuery}
        onStar={(id) => saveQuietly(withStarToggled(currentOverlay(), id))}
        onMute={(id) => saveQuietly(withMuteToggled(currentOverlay(), id))}
        onDeletePinned={(id) => saveQuietly(withoutPinnedLine(currentOverlay(), id))}
        onUnmuteAll={() => saveQuietly(withNothingMuted(currentOverlay()))}
      />
      <div className="pemo-pack-footer">
        <button type="button" className="pemo-inline-edit-btn pemo-pack-reset" onClick={reset}>
          <RotateCcw size={11} /> {texts.resetLink}
        </button>
      </div>
    </div>
  );
}
