// The chosen skin as component state, kept in step with every other window: the page bus
// carries a choice at once, the storage-change event covers tabs of a plain browser.
import { useCallback, useEffect, useState } from 'react';
import { frontendBus } from '../bus/bus';
import { normaliseSkinId, PET_SKIN_STORAGE_KEY, readStoredSkin, storeSkin, type SkinId } from './skins';

export interface PetSkin {
  skin: SkinId;
  chooseSkin(value: unknown): void;
}

// A choice from any page: normalised, kept, and announced to every window (the announcement goes
// out even when storage refuses the write, so open windows still switch).
export function announceSkinChoice(value: unknown): SkinId {
  const chosen = normaliseSkinId(value);
  storeSkin(chosen);
  frontendBus.emit({ type: 'PET_SKIN_CHANGED', skinId: chosen });
  return chosen;
}

export function usePetSkin(): PetSkin {
  const [skin, setSkin] = useState<SkinId>(readStoredSkin);

  useEffect(() => {
    const unsubscribe = frontendBus.subscribe((message) => {
      if (message.type === 'PET_SKIN_CHANGED') setSkin(normaliseSkinId(message.skinId));
    });
    // Only an event for the skin key itself: clearing storage elsewhere keeps the open page's skin.
    const onStorage = (event: StorageEvent) => {
      if (event.key === PET_SKIN_STORAGE_KEY) setSkin(normaliseSkinId(event.newValue));
    };
    window.addEventListener('storage', onStorage);
    return () => {
      unsubscribe();
      window.removeEventListener('storage', onStorage);
    };
  }, []);

  const chooseSkin = useCallback((value: unknown) => setSkin(announceSkinChoice(value)), []);

  return { skin, chooseSkin };
}
