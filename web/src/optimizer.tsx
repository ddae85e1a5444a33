// The optimizer window page: the undecorated panel's shell around the prompt optimizer panel.
import { StrictMode, useEffect, useState } from 'react';
import { createRoot } from 'react-dom/client';
import { X } from 'lucide-react';
import { listen, type UnlistenFn } from './host/event';
import { getCurrentWindow } from './host/window';
import { PromptOptimizerPanel } from './PromptOptimizerPanel';
import { dismissOptimizerAndRestoreFocus, isDesktopHost, type HostEventName } from './userPreferences';

const OPTIMIZER_EVENTS: readonly HostEventName[] = [
  'pemo://optimizer-opened',
  'pemo://popup-placement',
  'pemo://optimizer-manual-height',
  'pemo://open-onboarding',
  'pemo://open-companion-settings',
  'pemo://update-available',
  'pemo://update-progress',
];

function startDrag(event: React.MouseEvent) {
  if (event.button !== 0 || !isDesktopHost()) return;
  getCurrentWindow().startDragging().catch(() => undefined);
}


// The shell keeps its registration promises and releases each once it settles.
function usePointerSide(): string | null {
  const [side, setSide] = useState<string | null>(null);
  useEffect(() => {
    if (!isDesktopHost()) return undefined;
    let alive = true;
    const apply = (payload: unknown) => {
      const pointerSide = (payload as { pointerSide?: unknown } | null)?.pointerSide;
      if (alive && typeof pointerSide === 'string') setSide(pointerSide);
    };
    const pending: Array<Promise<UnlistenFn>> = ['pemo://optimizer-opened', 'pemo://popup-placement'].map((name) =>
      listen(name, (event) => apply(event.payload)).catch(() => () => undefined),
    );
    return () => {
      alive = false;
      pending.forEach((p) => p.then((unlisten) => unlisten()));
    };
  }, []);
  return side;
}

function OptimizerWindow() {
  const pointerSide = usePointerSide();
  return (
    <div className="panel-shell" data-pointer-side={pointerSide ?? undefined}>
      <header className="panel-header" onMouseDown={startDrag}>
        <span>汀禾 · 提示词优化</span>
        <button type="button" aria-label="关闭" onMouseDown={(e) => e.stopPropagation()} onClick={dismissOptimizerAndRestoreFocus}>
          <X size={16} />
        </button>
      </header>
      <PromptOptimizerPanel events={OPTIMIZER_EVENTS} pointerSide="none" onClose={dismissOptimizerAndRestoreFocus} />
    </div>
  );
}

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <OptimizerWindow />
  </StrictMode>,
);
