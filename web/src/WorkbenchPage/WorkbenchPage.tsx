// The workbench: the optimizer panel and the character side by side in a plain browser, the
// character driven by this page's own typing and pointer activity.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { PemoCharacter, type MotionState, type WallPose } from '../PemoCharacter';
import { OptimizerWindow } from '../OptimizerWindow';
import { useCompanion, type CompanionPose } from '../useCompanion';
import { frontendBus } from '../bus';
import { listExpertRoles, usePetSkin } from '../catalogues';
import { loadLocale, normaliseLocale, UiDictionary } from '../i18n';
import { type Locale } from '../host';
import { SkinChips } from './SkinChips';
import { useWorkbenchSampler } from './useWorkbenchSampler';
import { WorkbenchMotion, type CompanionFeed, type WorkbenchView } from './WorkbenchMotion';
import { WorkbenchStage } from './WorkbenchStage';
import { WorkbenchToolbar } from './WorkbenchToolbar';
import { pageStyle } from './workbenchLook';

const DEFAULT_EXPERT = 'software_architect';
const THINKING_HOLD_MS = 25_000;
const DONE_HOLD_MS = 2400;
const COPIED_HOLD_MS = 2200;
const TOUCH_HOLD_MS = { pat: 950, poke_cheek: 1150, tail_flick: 1150 } as const;

function accentOf(roleId: string): string {
  const roles = listExpertRoles();
  return (roles.find((r) => r.id === roleId) ?? roles.find((r) => r.id === DEFAULT_EXPERT) ?? roles[0]).accentHex;
}

function wallPoseOf(pose: CompanionPose | null): WallPose | null {
  if (!pose) return null;
  return { clip: pose.clip, speed: pose.speed, fallbackClip: pose.fallback, gesture: pose.gesture, serial: pose.serial, durationMs: pose.durationMs };
}

// The page's motion machine, made once; the engine it feeds is reached through a ref because the
// engine's hook needs the machine's hold to know when it is blocked.
function useWorkbenchMotion(feed: CompanionFeed): [WorkbenchView, WorkbenchMotion] {
  const machineRef = useRef<WorkbenchMotion | null>(null);
  const [view, setView] = useState<WorkbenchView | null>(null);
  if (machineRef.current === null) machineRef.current = new WorkbenchMotion(feed, setView);
  const machine = machineRef.current;
  useEffect(() => () => machine.dispose(), [machine]);
  return [view ?? machine.current, machine];
}

function useBusState() {
  const [locale, setLocale] = useState<Locale>(loadLocale);
  const [activeExpert, setActiveExpert] = useState(DEFAULT_EXPERT);
  useEffect(
    () =>
      frontendBus.subscribe((message) => {
        if (message.type === 'LOCALE_CHANGED') setLocale(normaliseLocale(message.locale));
        if (message.type === 'OPTIMIZER_ROLE_CHANGED') setActiveExpert(message.activeExpert);
      }),
    [],
  );
  return { locale, activeExpert, setActiveExpert };
}

export function WorkbenchPage() {
  const { locale, activeExpert, setActiveExpert } = useBusState();
  const texts = UiDictionary[locale];
  const { skin, chooseSkin } = usePetSkin();
  const [panelShown, setPanelShown] = useState(true);
  const [pinned, setPinned] = useState(true);
  const [pointerSide, setPointerSide] = useState<'left' | 'right'>('right');
  const [showHitbox, setShowHitbox] = useState(false);

  const feedRef = useRef<CompanionFeed>({ sample: () => undefined, interrupt: () => undefined });
  const feed = useMemo<CompanionFeed>(() => ({ sample: (s) => feedRef.current.sample(s), interrupt: () => feedRef.current.interrupt() }), []);
  const [view, machine] = useWorkbenchMotion(feed);
  const companion = useCompanion(locale, () => machine.blocked());
  feedRef.current = { sample: companion.sample, interrupt: companion.interrupt };

  useWorkbenchSampler({
    perched: () => machine.current.motion === 'peeking',
    sample: (sample, wheel) => machine.sample(sample, wheel),
    cancel: () => machine.cancel(),
    copied: () => machine.copied(),
  });

  const hold = useCallback((state: MotionState, ms: number, bubble: string | null) => machine.hold(state, ms, bubble), [machine]);
  const onTouchZone = (zone: 'head' | 'cheek' | 'tail') => {
    if (zone === 'cheek') hold('poke_cheek', TOUCH_HOLD_MS.poke_cheek, texts.bubblePokeCheek);
    else if (zone === 'tail') hold('tail_flick', TOUCH_HOLD_MS.tail_flick, texts.bubbleTouchTail);
    else hold('pat', TOUCH_HOLD_MS.pat, texts.bubblePat);
  };
  const peeking = view.motion === 'peeking';

  const panel = panelShown ? (
    <OptimizerWindow
      pointerSide={pointerSide}
      pinned={pinned}
      onTogglePin={() => setPinned((p) => !p)}
      onClose={() => setPanelShown(false)}
      onThinkingStart={(roleId) => {
        setActiveExpert(roleId);
        hold('thinking', THINKING_HOLD_MS, texts.bubbleThinking);
      }}
      onOptimizeDone={(roleId) => {
        setActiveExpert(roleId);
        hold('happy', DONE_HOLD_MS, texts.bubbleDone);
      }}
      onPromptCopied={() => hold('happy', COPIED_HOLD_MS, texts.bubbleCopiedPrompt)}
    />
  ) : null;

  return (
    <div style={pageStyle}>
      <div>
        <WorkbenchToolbar
          texts={texts}
          motion={view.motion}
          accent={accentOf(activeExpert)}
          showHitbox={showHitbox}
          onMotion={(state) => machine.pressButton(state)}
          onFlipSide={() => setPointerSide((side) => (side === 'right' ? 'left' : 'right'))}
          onToggleHitbox={() => setShowHitbox((on) => !on)}
        />
        <SkinChips title={texts.petSkinTitle} locale={locale} skin={skin} onChoose={chooseSkin} />
      </div>
      <WorkbenchStage
        pointerSide={pointerSide}
        panel={panel}
        collapsedHint={texts.wbCollapsedHint}
        wallState={companion.state}
        emotion={companion.emotion}
        gesture={companion.pose?.gesture ?? ''}
        character={
          <PemoCharacter
            skin={skin}
            motionState={view.motion}
            activeExpert={activeExpert}
            expertShowcase={panelShown}
            keyStrike={view.keyStrike}
            copiedPulseSeq={view.copiedPulseSeq}
            particleBurst={view.particleBurst}
            cancelSerial={companion.cancelSerial}
            expression={companion.expression}
            ambient={companion.ambient}
            wallPose={peeking ? wallPoseOf(companion.pose) : null}
            bubbleText={view.bubble ?? companion.bubble}
            showHitboxGrid={showHitbox}
            onClickPet={() => setPanelShown((shown) => !shown)}
            onPatHead={() => hold('pat', TOUCH_HOLD_MS.pat, texts.bubblePat)}
            onTouchZone={onTouchZone}
          />
        }
      />
    </div>
  );
}
