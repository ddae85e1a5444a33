// The window's height follows the panel's content until the user sizes it by hand. Each opening
// (focusSignal) starts afresh, so it sends at least one height; the back end clamps it.
import { useLayoutEffect, type RefObject } from 'react';
import { fitOptimizerHeight } from '../host/commands';
import { isDesktopHost } from '../host';

function verticalPadding(element: Element): number {
  const style = getComputedStyle(element);
  return (parseFloat(style.paddingTop) || 0) + (parseFloat(style.paddingBottom) || 0);
}

export function useFitToContent(panelRef: RefObject<HTMLElement>, focusSignal: number, manualHeight: boolean): void {
  useLayoutEffect(() => {
    const panel = panelRef.current;
    const viewport = panel?.parentElement;
    if (!isDesktopHost() || manualHeight || !panel || !viewport) return undefined;
    const padding = verticalPadding(viewport);
    let lastSent = 0;
    const measure = () => {
      const height = panel.getBoundingClientRect().height;
      if (height === 0) return;
      const wanted = Math.ceil(height + padding);
      if (wanted === lastSent) return;
      lastSent = wanted;
      fitOptimizerHeight(wanted);
    };
    measure();
    if (typeof ResizeObserver === 'undefined') return undefined;
    const observer = new ResizeObserver(measure);
    observer.observe(panel);
    return () => observer.disconnect();
  }, [panelRef, focusSignal, manualHeight]);
}
