// The workbench page: the character and the panel side by side; the page a plain browser opens.
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { PemoCharacter } from './PemoCharacter';
import { PromptOptimizerPanel } from './PromptOptimizerPanel';
import { useCompanion } from './useCompanion';
import { loadLocale } from './userPreferences';

const notBlocked = () => false;

function Workbench() {
  const companion = useCompanion(loadLocale(), notBlocked);
  return (
    <main className="workbench">
      <PemoCharacter motionState="idle" bubbleText={companion.bubble} />
      <PromptOptimizerPanel />
    </main>
  );
}

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <Workbench />
  </StrictMode>,
);
