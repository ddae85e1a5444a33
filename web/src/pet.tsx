// The pet window page.
import { StrictMode, useEffect } from 'react';
import { createRoot } from 'react-dom/client';
import { PemoCharacter } from './PemoCharacter';
import { useCompanion } from './useCompanion';
import { BridgeProbe, getMagicState, loadLocale, usePetSkin, type HostEventName } from './userPreferences';

const notBlocked = () => false;

export const PET_EVENTS: readonly HostEventName[] = [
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
];

function PetPage() {
  const companion = useCompanion(loadLocale(), notBlocked);
  const { skin } = usePetSkin();
  useEffect(() => {
    getMagicState();
  }, []);
  return (
    <>
      <PemoCharacter motionState="idle" skin={skin} bubbleText={companion.bubble} />
      <BridgeProbe events={PET_EVENTS} hidden />
    </>
  );
}

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <PetPage />
  </StrictMode>,
);
