// The pet window page.
import { StrictMode, useEffect } from 'react';
import { createRoot } from 'react-dom/client';
import { PemoCharacter } from './PemoCharacter';
import { useCompanion } from './useCompanion';
import { BridgeProbe, invokeCommand, isDesktopHost } from './userPreferences';

export const PET_EVENTS = [
  'pemo://activity-tick',
  'pemo://key-strike',
  'pemo://pet-drag-motion',
  'pemo://pet-drag-ended',
  'pemo://pet-stroll',
  'pemo://pet-gaze',
  'pemo://pet-dizzy',
  'pemo://pet-farewell',
  'pemo://pet-touch-feedback',
  'pemo://pet-pat-feedback',
  'pemo://companion-persona-switched',
  'pemo://magic-state',
  'pemo://agent-status',
  'pemo://optimizer-opened',
] as const;

function PetPage() {
  const companion = useCompanion();
  useEffect(() => {
    if (isDesktopHost()) invokeCommand('get_magic_state').catch(() => undefined);
  }, []);
  return (
    <>
      <PemoCharacter bubbleText={companion?.bubbleText} />
      <BridgeProbe events={PET_EVENTS} hidden />
    </>
  );
}

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <PetPage />
  </StrictMode>,
);
