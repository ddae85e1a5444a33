// Commands of the optimizer window's shell. Outside the desktop program there is no window to
// size, pin or hide.
import { frontendBus } from '../../bus/bus';
import { invokeAndForget } from '../commandPolicies';
import { invokeCommand, isDesktopHost } from '../hostBridge';

export function fitOptimizerHeight(height: number): void {
  invokeAndForget('fit_optimizer_height', { height: Math.max(0, Math.round(height)) });
}

export interface GripResize {
  x: number;
  y: number;
  width: number;
  height: number | null;
  finished: boolean;
}

// Settles when the back end has answered (failures ignored): a grip drag sends its next request
// only after the last one.
export async function resizeOptimizerFromGrip(resize: GripResize): Promise<void> {
  if (!isDesktopHost()) return;
  const { x, y, width, height, finished } = resize;
  await invokeCommand('resize_optimizer_from_grip', { x, y, width, height, finished }).catch(() => undefined);
}

// The pinned flag is the shell's own state; the back end only keeps a copy.
export function setPinnedState(pinned: boolean): void {
  invokeAndForget('set_pinned_state', { pinned });
}

// Closing the panel: the pet page hears OPTIMIZER_CLOSED first, then the back end hides the
// window and gives the focus back. When it refuses, the window still hides.
export function dismissOptimizerAndRestoreFocus(): void {
  frontendBus.emit({ type: 'OPTIMIZER_CLOSED' });
  if (!isDesktopHost()) return;
  invokeCommand('dismiss_optimizer_and_restore_focus').catch(() =>
    import('../window').then(({ getCurrentWindow }) => getCurrentWindow().hide()).catch(() => undefined),
  );
}
