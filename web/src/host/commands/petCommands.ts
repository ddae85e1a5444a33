// Commands of the pet page. Reactions of the back end arrive as events; these calls only start
// them.
import { frontendBus } from '../../bus/bus';
import { invokeAndForget, invokeOrNull } from '../commandPolicies';
import { invokeCommand, isDesktopHost } from '../hostBridge';
import type { MagicStateView, PetTouchZone } from '../records';

// Once at start; a plain browser and a rejection both mean "no state to apply".
export function getMagicState(): Promise<MagicStateView | null> {
  return invokeOrNull('get_magic_state');
}

// A click on the toggle zone. In a plain browser the bus carries it (no page acts on it today).
export function toggleOptimizerWindowFromPet(): void {
  if (isDesktopHost()) invokeAndForget('toggle_optimizer_window_from_pet');
  else frontendBus.emit({ type: 'OPTIMIZER_TOGGLE' });
}

// A pat, poke or tail touch. The back end answers with events; a plain browser reacts locally.
export function triggerPetPatInteraction(zone: PetTouchZone, localReaction: () => void): void {
  if (isDesktopHost()) invokeAndForget('trigger_pet_pat_interaction', { zone });
  else localReaction();
}

// Shift or Meta with the right button: the native menu, or in a plain browser the settings then
// the panel toggle on the bus.
export function popupPetQuickMenu(): void {
  if (isDesktopHost()) {
    invokeAndForget('popup_pet_quick_menu');
    return;
  }
  frontendBus.emit({ type: 'OPEN_COMPANION_SETTINGS' });
  frontendBus.emit({ type: 'OPTIMIZER_TOGGLE' });
}

function bubbleAction(command: 'undo_last_magic_optimization' | 'trigger_magic_optimize_now'): void {
  if (!isDesktopHost()) return;
  invokeCommand(command).catch((reason) => console.warn('[magic] bubble action failed:', reason));
}

export function undoLastMagicOptimization(): void {
  bubbleAction('undo_last_magic_optimization');
}

export function triggerMagicOptimizeNow(): void {
  bubbleAction('trigger_magic_optimize_now');
}
