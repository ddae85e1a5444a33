// The optimizer window's root: the frameless window's grips, its content-following height,
// dragging by the panel header, pinning and closing, around the window's content (the prompt
// panel, settings, first-run guide and update card). The panel's life events go to the character
// window over the page bus.
import { useCallback, useEffect, useRef, useState, type MouseEvent, type PointerEvent } from 'react';
import { OptimizerWindow } from '../OptimizerWindow';
import { frontendBus } from '../bus';
import { isDesktopHost } from '../host';
import { setPinnedState } from '../host/commands';
import { startGripDrag } from './gripDrag';
import type { GripDirection } from './gripGeometry';
import { ResizeZones } from './ResizeZones';
import { closeOptimizerWindow, shellGripWindow, startWindowDrag } from './shellWindow';
import { useFitToContent } from './useFitToContent';
import { useShellEvents } from './useShellEvents';

export interface OptimizerWindowShellProps {
  // Given each registration of the shell and the window's content once it is made; the page signals the
  // host ready when they have settled.
  onSubscriptionsSettled?: (settled: Promise<void>) => void;
}

function viewportClass(manualHeight: boolean, preview: boolean): string {
  return ['pemo-optimizer-viewport', manualHeight && 'is-manually-sized', preview && 'is-preview'].filter(Boolean).join(' ');
}

// The panel also closes without its own buttons (the shortcut, a click on the character, the tray):
// once the window is hidden the pet page hears OPTIMIZER_CLOSED as well. Otherwise her expert
// showcase would go on until the panel's own close, its accessories drawn 60 times a second.
function useClosedWhenHidden() {
  useEffect(() => {
    if (!isDesktopHost()) return undefined;
    const onVisibility = () => {
      if (document.hidden) frontendBus.emit({ type: 'OPTIMIZER_CLOSED' });
    };
    document.addEventListener('visibilitychange', onVisibility);
    return () => document.removeEventListener('visibilitychange', onVisibility);
  }, []);
}

export function OptimizerWindowShell({ onSubscriptionsSettled }: OptimizerWindowShellProps) {
  const desktop = isDesktopHost();
  const panelRef = useRef<HTMLDivElement>(null);
  const [pinned, setPinned] = useState(false);
  const pinnedNow = useRef(pinned);
  const { pointerSide, focusSignal, manualHeight, setPointerSide } = useShellEvents(onSubscriptionsSettled);
  useFitToContent(panelRef, focusSignal, manualHeight);
  useClosedWhenHidden();

  const onGripDown = useCallback((event: PointerEvent<HTMLElement>, direction: GripDirection) => startGripDrag(event, direction, shellGripWindow), []);
  const onCornerDown = useCallback((event: PointerEvent<HTMLElement>) => startGripDrag(event, 'SouthEast', shellGripWindow), []);

  const onHeaderDragStart = useCallback(
    (event: MouseEvent) => {
      if (event.button !== 0 || !isDesktopHost()) return;
      setPointerSide('none');
      startWindowDrag();
    },
    [setPointerSide],
  );

  const togglePin = useCallback(() => {
    const next = !pinnedNow.current;
    pinnedNow.current = next;
    setPinned(next);
    setPinnedState(next);
  }, []);

  const thinkingStarted = useCallback((activeExpert: string) => frontendBus.emit({ type: 'OPTIMIZER_THINKING_START', activeExpert }), []);
  const optimizeDone = useCallback((activeExpert: string) => frontendBus.emit({ type: 'OPTIMIZER_DONE', activeExpert }), []);
  const promptCopied = useCallback(() => frontendBus.emit({ type: 'OPTIMIZER_COPIED' }), []);

  return (
    <div className={viewportClass(manualHeight, !desktop)}>
      <ResizeZones onGripDown={onGripDown} />
      <OptimizerWindow
        panelRef={panelRef}
        pointerSide={pointerSide}
        pinned={pinned}
        focusSignal={focusSignal}
        onHeaderDragStart={onHeaderDragStart}
        onResizeCornerPointerDown={onCornerDown}
        onTogglePin={togglePin}
        onClose={closeOptimizerWindow}
        onAutoCollapseAfterCopy={closeOptimizerWindow}
        onThinkingStart={thinkingStarted}
        onOptimizeDone={optimizeDone}
        onPromptCopied={promptCopied}
        onSubscriptionsSettled={onSubscriptionsSettled}
      />
    </div>
  );
}
