// The character on its 180 x 220 stage: a canvas the drawing loop paints, an optional speech
// bubble and hit-box outline, and the click path. Props that change every frame reach the running
// loop through a reference instead of restarting it.
import { useEffect, useRef, useState, type CSSProperties, type MouseEvent, type PointerEvent } from 'react';
import { DEFAULT_SKIN, findExpertRole, FALLBACK_ROLE_ID } from '../catalogues';
import { frontendBus } from '../bus';
import { pageActivity } from '../host';
import { CharacterScene } from './CharacterScene';
import type { PemoCharacterProps } from './characterProps';
import { latestOnly, loadCustomArtPack, type CustomArtPack } from './customArtPack';
import { resolveClick, shouldSuppressClick, spatialModeOf } from './hitZones';

const PRESS_MOVE_PX = 5;

// Asked on every tick: the query is made once.
let reducedMotionQuery: MediaQueryList | null = null;
function reducedMotionList(): MediaQueryList | null {
  if (typeof matchMedia !== 'function') return null;
  reducedMotionQuery ??= matchMedia('(prefers-reduced-motion: reduce)');
  return reducedMotionQuery;
}
function prefersReducedMotion(): boolean {
  return reducedMotionList()?.matches ?? false;
}

// Calls `changed` when the user's motion preference or the display's pixel ratio changes (the
// ratio's query names the current ratio, so it is made again after each change).
function watchDisplay(changed: () => void): () => void {
  const motion = reducedMotionList();
  if (!motion) return () => undefined;
  let ratio: MediaQueryList | null = null;
  const onRatio = () => {
    watchRatio();
    changed();
  };
  const watchRatio = () => {
    ratio?.removeEventListener('change', onRatio);
    ratio = matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`);
    ratio.addEventListener('change', onRatio);
  };
  watchRatio();
  motion.addEventListener('change', changed);
  return () => {
    motion.removeEventListener('change', changed);
    ratio?.removeEventListener('change', onRatio);
  };
}

function useCustomArt(): CustomArtPack | null {
  const [pack, setPack] = useState<CustomArtPack | null>(null);
  useEffect(() => {
    let live = true;
    const loads = latestOnly(() => loadCustomArtPack());
    const reload = () =>
      loads.run().then((result) => {
        if (live && result !== undefined) setPack(result);
      });
    reload();
    const unsubscribe = frontendBus.subscribe((message) => {
      if (message.type === 'CUSTOM_ART_UPDATED') reload();
    });
    return () => {
      live = false;
      unsubscribe();
    };
  }, []);
  return pack;
}

// Sleeps between ticks longer than this instead of waking for every animation frame.
const SLEEP_OVER_MS = 20;

interface DrawingLoop {
  scene: CharacterScene;
  // Ends a sleep at once (new props may make the scene move, or change a still one).
  wake(): void;
}

function useDrawingLoop(canvas: HTMLCanvasElement | null, props: () => PemoCharacterProps, role: () => { id: string; accentHex: string }, deps: { skin: string; interactive: boolean; customArt: CustomArtPack | null }) {
  const loopRef = useRef<DrawingLoop | null>(null);
  useEffect(() => {
    if (!canvas) return undefined;
    const scene = new CharacterScene(
      { canvas, props, role, customArt: deps.customArt, reducedMotion: prefersReducedMotion, devicePixelRatio: () => window.devicePixelRatio },
      performance.now(),
    );
    let handle = 0;
    let timer: ReturnType<typeof setTimeout> | null = null;
    let settled = false;
    const stop = () => {
      cancelAnimationFrame(handle);
      if (timer !== null) clearTimeout(timer);
      timer = null;
      settled = false;
    };
    const loop = (now: number) => {
      scene.frame(now);
      // A still picture that nothing timed can change: no tick until something wakes the loop.
      if (scene.settled(now)) {
        settled = true;
        return;
      }
      if (scene.tickIntervalMs(now) <= SLEEP_OVER_MS) {
        handle = requestAnimationFrame(loop);
        return;
      }
      // A sleeping scene's tick runs on the timer itself: most such ticks draw nothing (a still
      // frame is not drawn again), and one that draws marks the canvas, which brings the page's
      // next rendering update by itself. An animation frame asked for every tick would make WebKit
      // run a rendering update, and wake the display's refresh clock in both processes, for nothing.
      // The pace, not the time left, picks the timer: a timer that ends a hair before its tick is
      // due (the two clocks round apart) only sets a short timer again.
      timer = setTimeout(() => {
        timer = null;
        loop(performance.now());
      }, Math.ceil(scene.msUntilDue(now)));
    };
    const wake = () => {
      if (timer === null && !settled) return;
      stop();
      handle = requestAnimationFrame(loop);
    };
    loopRef.current = { scene, wake };
    const onVisibility = () => {
      stop();
      if (document.hidden) return;
      scene.resume();
      handle = requestAnimationFrame(loop);
    };
    onVisibility();
    document.addEventListener('visibilitychange', onVisibility);
    const unwatchDisplay = watchDisplay(wake);
    return () => {
      unwatchDisplay();
      document.removeEventListener('visibilitychange', onVisibility);
      stop();
      scene.dispose();
      loopRef.current = null;
    };
    // The loop restarts only for what rebuilds the caches or the painters.
  }, [canvas, deps.skin, deps.interactive, deps.customArt]); // eslint-disable-line react-hooks/exhaustive-deps
  return loopRef;
}

const bubbleBand = (button: boolean, perched: boolean): CSSProperties => ({
  position: 'absolute', left: 0, top: button && perched ? 4 : 2, width: 180, height: button ? 42 : 68, zIndex: 12,
  pointerEvents: 'none', display: 'flex', justifyContent: 'center', alignItems: !button && perched ? 'flex-end' : 'flex-start',
});

function Bubble({ text, button, perched, borderColour, onClick }: { text: string; button: boolean; perched: boolean; borderColour: string; onClick?: () => void }) {
  const common: CSSProperties = {
    maxWidth: 174, boxSizing: 'border-box', overflowWrap: 'anywhere', wordBreak: 'break-all', textAlign: 'center', lineHeight: 1.24,
    fontSize: 10.5, fontWeight: 650, color: '#1E293B', padding: '3.5px 9px', borderRadius: 14, animation: 'pemoBubbleFadeIn 200ms ease-out',
  };
  const look: CSSProperties = button
    ? { background: 'linear-gradient(135deg, rgba(255, 253, 245, 0.98), rgba(240, 249, 255, 0.98))', border: '1.3px solid rgba(56, 189, 248, 0.72)', boxShadow: '0 6px 18px rgba(14, 165, 233, 0.22)', cursor: 'pointer', pointerEvents: 'auto' }
    : { background: 'rgba(255, 253, 249, 0.96)', border: `1.2px solid ${borderColour}`, boxShadow: '0 6px 16px rgba(15, 23, 42, 0.14)' };
  const stop = (event: MouseEvent | PointerEvent) => event.stopPropagation();
  return (
    <div className="pemo-bubble-band" style={bubbleBand(button, perched)}>
      <div
        className="pemo-bubble"
        role={button ? 'button' : 'status'}
        style={{ ...common, ...look }}
        onPointerDown={button ? stop : undefined}
        onClick={button ? (event) => { stop(event); onClick?.(); } : undefined}
      >
        {text}
      </div>
    </div>
  );
}

export function PemoCharacter(props: PemoCharacterProps) {
  const { skin = DEFAULT_SKIN, interactive = true, bubbleText, showHitboxGrid, wallPose, motionState } = props;
  pageActivity().stageRenders++;
  const [canvas, setCanvas] = useState<HTMLCanvasElement | null>(null);
  const propsRef = useRef(props);
  propsRef.current = { ...props, skin, interactive };
  const customArt = useCustomArt();
  const role = findExpertRole(props.activeExpert ?? FALLBACK_ROLE_ID);
  const roleRef = useRef(role);
  roleRef.current = role;
  const loopRef = useDrawingLoop(canvas, () => propsRef.current, () => roleRef.current, { skin, interactive, customArt });
  useEffect(() => {
    loopRef.current?.scene.applyProps(performance.now());
    loopRef.current?.wake();
  });

  const press = useRef<{ x: number; y: number; moved: boolean } | null>(null);
  const lastAccepted = useRef(0);
  const onPointerDown = (event: PointerEvent) => {
    if (event.button === 0) press.current = { x: event.screenX, y: event.screenY, moved: false };
  };
  const onPointerMove = (event: PointerEvent) => {
    const down = press.current;
    if (down && Math.hypot(event.screenX - down.x, event.screenY - down.y) > PRESS_MOVE_PX) down.moved = true;
  };
  const onClick = (event: MouseEvent<HTMLDivElement>) => {
    const down = press.current;
    press.current = null;
    if (!interactive || !down || down.moved) return;
    const suppressed = shouldSuppressClick({ dragging: false, nowMs: Date.now(), lastDragEndedAtMs: 0, screenDown: down, screenUp: { x: event.screenX, y: event.screenY }, hysteresisPx: PRESS_MOVE_PX });
    if (suppressed) return;
    const box = event.currentTarget.getBoundingClientRect();
    const click = { x: event.clientX - box.left, y: event.clientY - box.top, altKey: event.altKey };
    const current = propsRef.current;
    if (current.onStageActivate) {
      current.onStageActivate(click);
      return;
    }
    const mode = spatialModeOf(current.motionState, !!current.wallPose);
    const { action, nextAcceptedClickAtMs } = resolveClick({ ...click, spatialMode: mode, dragMovedBeyondThreshold: false, nowMs: Date.now(), lastAcceptedClickAtMs: lastAccepted.current });
    lastAccepted.current = nextAcceptedClickAtMs;
    const zones = { pat_head: 'head', poke_cheek: 'cheek', touch_tail: 'tail' } as const;
    if (action.type === 'toggle_optimizer') current.onClickPet?.();
    else if (action.type !== 'none') {
      if (current.onTouchZone) current.onTouchZone(zones[action.type]);
      else current.onPatHead?.();
    }
  };

  const perched = motionState === 'peeking' || !!wallPose;
  const stageStyle: CSSProperties = { position: 'relative', width: 180, height: 220, userSelect: 'none', cursor: interactive ? 'pointer' : 'default' };
  return (
    <div
      className="pemo-pet-stage"
      data-skin={skin}
      style={stageStyle}
      onPointerDown={interactive ? onPointerDown : undefined}
      onPointerMove={interactive ? onPointerMove : undefined}
      onClick={interactive ? onClick : undefined}
    >
      {bubbleText ? (
        <Bubble text={bubbleText} button={!!props.magicBubbleInteractive} perched={perched} borderColour={role.accentBorder} onClick={() => propsRef.current.onMagicBubbleClick?.()} />
      ) : null}
      <canvas ref={setCanvas} className="pemo-character-canvas" style={{ width: 180, height: 220, display: 'block' }} />
      {showHitboxGrid ? (
        <div
          className="pemo-hitbox"
          style={{
            position: 'absolute', boxSizing: 'border-box', border: '1.5px dashed rgba(56, 189, 248, 0.85)', borderRadius: 18,
            background: 'rgba(56, 189, 248, 0.08)', pointerEvents: 'none',
            ...(perched ? { left: 34, top: 42, width: 118, height: 135 } : { left: 42, top: 22, width: 104, height: 180 }),
          }}
        />
      ) : null}
    </div>
  );
}
