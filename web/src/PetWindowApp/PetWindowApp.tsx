// The pet window: the character alone on a transparent 180 x 220 stage, directed by the back end's
// events, the page bus, the companion engine and the user's clicks.
import { useEffect, useRef, useState, type MouseEvent } from 'react';
import { PemoCharacter, spatialModeOf, type SpatialMode } from '../PemoCharacter';
import { frontendBus } from '../bus';
import { isDesktopHost, markBridgeReady, subscribeHostEvents } from '../host';
import { loadLocale } from '../i18n';
import { usePetSkin } from '../catalogues';
import { isFreshObservation, useCompanion } from '../useCompanion';
import { PetDirector } from './PetDirector';
import { derivePetView, initialPetView, type PetView } from './petView';

type Companion = ReturnType<typeof useCompanion>;

function useDirector(host: boolean, companion: () => Companion): [PetDirector, PetView] {
  const [view, setView] = useState<PetView>(() => initialPetView(loadLocale()));
  const director = useRef<PetDirector | null>(null);
  director.current ??= new PetDirector(view, {
    host,
    publish: setView,
    companion: () => ({ interrupt: () => companion().interrupt() }),
    isFresh: isFreshObservation,
  });
  return [director.current, view];
}

export function PetWindowApp() {
  const [host] = useState(isDesktopHost);
  const { skin } = usePetSkin();
  const companionRef = useRef<Companion | null>(null);
  const [director, view] = useDirector(host, () => companionRef.current!);
  const companion = useCompanion(view.locale, director.blocked, director.onCompanionInterrupt);
  companionRef.current = companion;

  const derived = derivePetView(view, companion, host);
  const mode: SpatialMode = spatialModeOf(derived.shownMotion, derived.perchedShown);
  const modeRef = useRef(mode);
  modeRef.current = mode;
  const perchedRef = useRef(derived.perchedShown);
  perchedRef.current = derived.perchedShown;
  const rootRef = useRef<HTMLDivElement | null>(null);

  useEffect(() => {
    let alive = true;
    director.start();
    const unsubscribeBus = frontendBus.subscribe(director.onBusMessage);
    const onMove = (event: globalThis.MouseEvent) => director.windowMouseMove(event);
    const onUp = (event: globalThis.MouseEvent) => {
      const click = director.windowMouseUp(event);
      const box = rootRef.current?.getBoundingClientRect();
      if (click && box) director.stageActivate({ x: event.clientX - box.left, y: event.clientY - box.top, altKey: click.altKey }, modeRef.current);
    };
    window.addEventListener('mousemove', onMove);
    window.addEventListener('mouseup', onUp);
    const subscription = host ? subscribeHostEvents(director.hostHandlers) : null;
    if (subscription) {
      // The host holds its events until every listener of this page, the engine's included, is in place.
      Promise.all([unsubscribeBus.settled, subscription.settled, companionRef.current?.subscribed]).then(() => {
        if (alive) markBridgeReady();
      });
    }
    return () => {
      alive = false;
      director.stop();
      window.removeEventListener('mousemove', onMove);
      window.removeEventListener('mouseup', onUp);
      unsubscribeBus();
      subscription?.release();
    };
  }, [director, host]);

  const onMouseDown = (event: MouseEvent<HTMLDivElement>) => director.mouseDown(event, perchedRef.current);
  const onContextMenu = (event: MouseEvent<HTMLDivElement>) => {
    event.preventDefault();
    const box = event.currentTarget.getBoundingClientRect();
    director.contextMenu({ x: event.clientX - box.left, y: event.clientY - box.top, shiftKey: event.shiftKey, metaKey: event.metaKey }, modeRef.current);
  };

  return (
    <div
      ref={rootRef}
      className="pemo-pet-window"
      style={{ position: 'relative', width: 180, height: 220, display: 'flex', alignItems: 'center', justifyContent: 'center' }}
      data-wall-state={derived.wallState}
      data-emotion={companion.emotion}
      onMouseDown={onMouseDown}
      onContextMenu={onContextMenu}
    >
      <PemoCharacter
        skin={skin}
        motionState={derived.shownMotion}
        activeExpert={view.activeExpert}
        expertShowcase={view.expertShowcase || derived.magicCasting}
        keyStrike={view.keyStrike}
        copiedPulseSeq={view.copiedPulseSeq}
        impulseSeq={view.impulseSeq}
        impulseStrength={view.impulseStrength}
        reactionCue={view.reactionCue}
        facingDir={view.facingDir}
        dragVx={view.dragVx}
        railSliding={view.railSliding}
        landImpulseSeq={view.landImpulseSeq}
        gazeOffset={view.gazeOffset}
        particleBurst={view.particleBurst}
        magicCasting={derived.magicCasting}
        farewell={view.farewell}
        magicBubbleInteractive={derived.magicBubbleInteractive}
        onMagicBubbleClick={director.magicBubbleClick}
        cancelSerial={companion.cancelSerial}
        expression={view.expressionOverride ?? companion.expression}
        ambient={companion.ambient}
        wallPose={derived.wallPose}
        bubbleText={derived.bubble}
        onStageActivate={(click) => director.stageActivate(click, modeRef.current)}
        onTouchZone={director.patRequest}
      />
    </div>
  );
}
