// The optimizer window's page: the window shell around the prompt optimizer panel.
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { OptimizerWindowShell } from './OptimizerWindowShell';
import { countPageCallbacks, markBridgeReady } from './host';
import './pages.css';

countPageCallbacks();

// The host holds this page's events until the shell's and the window content's registrations have settled;
// each reports its own, and the last report signals.
const SUBSCRIBERS = 2;
const pendingRegistrations: Array<Promise<void>> = [];
function registrationsMade(settled: Promise<void>) {
  pendingRegistrations.push(settled);
  if (pendingRegistrations.length === SUBSCRIBERS) void Promise.all(pendingRegistrations).then(markBridgeReady);
}

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <OptimizerWindowShell onSubscriptionsSettled={registrationsMade} />
  </StrictMode>,
);
