// The back end's events for the optimizer window: where the pointer arrow goes, each opening, and
// whether the user has sized the height by hand.
import { useEffect, useRef, useState } from 'react';
import { isDesktopHost, subscribeHostEvents, type PointerSide, type PopupPlacement } from '../host';

export function pointerSideOf(placement: Partial<PopupPlacement> | null | undefined): PointerSide {
  const side = placement?.pointerSide;
  return side === 'left' || side === 'none' ? side : 'right';
}

export interface ShellEventState {
  pointerSide: PointerSide;
  focusSignal: number;
  manualHeight: boolean;
  setPointerSide(side: PointerSide): void;
}

export function useShellEvents(onSubscriptionsSettled?: (settled: Promise<void>) => void): ShellEventState {
  const [pointerSide, setPointerSide] = useState<PointerSide>('right');
  const [focusSignal, setFocusSignal] = useState(0);
  const [manualHeight, setManualHeight] = useState(false);
  const reportSettled = useRef(onSubscriptionsSettled);

  useEffect(() => {
    if (!isDesktopHost()) return undefined;
    const subscription = subscribeHostEvents({
      'pemo://optimizer-opened': (placement) => {
        setPointerSide(pointerSideOf(placement));
        setManualHeight(false);
        setFocusSignal((n) => n + 1);
      },
      'pemo://popup-placement': (placement) => setPointerSide(pointerSideOf(placement)),
      'pemo://optimizer-manual-height': (manual) => {
        const byHand = manual === true;
        setManualHeight(byHand);
        if (byHand) setPointerSide('none');
      },
    });
    reportSettled.current?.(subscription.settled);
    return () => subscription.release();
  }, []);

  return { pointerSide, focusSignal, manualHeight, setPointerSide };
}
