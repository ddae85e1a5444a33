// The optimizer window page: the undecorated panel's shell around the prompt optimizer panel.
import { StrictMode, useEffect, useState } from 'react';
import { createRoot } from 'react-dom/client';
import { X } from 'lucide-react';
import { getCurrentWindow } from './host/window';
import { PromptOptimizerPanel } from './PromptOptimizerPanel';
import { dismissOptimizerAndRestoreFocus, isDesktopHost, markBridgeReady, subscribeHostEvents } from './userPreferences';

// The host holds this page's events until the shell's and the panel's registrations have settled;
// each reports its own (the panel's effects run before the shell's), and the last report signals.
const SUBSCRIBERS = 2;
const pendingRegistrations: Array<Promise<void>> = [];
function registrationsMade(settled: Promise<void>) {
  pendingRegistrations.push(settled);
  if (pendingRegistrations.length === SUBSCRIBERS) void Promise.all(pendingRegistrations).then(markBridgeReady);
}

function startDrag(event: React.MouseEvent) {
  if (event.button !== 0 || !isDesktopHost()) return;
  getCurrentWindow().startDragging().catch(() => undefined);
}

function usePointerSide(): string | null {
  const [side, setSide] = useState<string | null>(null);
  useEffect(() => {
    if (!isDesktopHost()) return undefined;
    const apply = (payload: { pointerSide?: unknown } | null) => {
      if (typeof payload?.pointerSide === 'string') setSide(payload.pointerSide);
    };
    const subscription = subscribeHostEvents({ 'pemo://optimizer-opened': apply, 'pemo://popup-placement': apply });
    registrationsMade(subscription.settled);
    return () => subscription.release();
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
      <PromptOptimizerPanel pointerSide="none" onClose={dismissOptimizerAndRestoreFocus} onSubscriptionsSettled={registrationsMade} />
    </div>
  );
}

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <OptimizerWindow />
  </StrictMode>,
);
