// The optimizer window's services as the shell uses them: the framework's current window and the
// back end's window commands. Outside the desktop program there is no window and each does nothing.
import { getCurrentWindow } from '../host/window';
import { dismissOptimizerAndRestoreFocus, resizeOptimizerFromGrip } from '../host/commands';
import { isDesktopHost } from '../host';
import type { GripWindow } from './gripDrag';

export const shellGripWindow: GripWindow = {
  available: isDesktopHost,
  outerPosition: () => getCurrentWindow().outerPosition().catch(() => null),
  resize: resizeOptimizerFromGrip,
};

export function startWindowDrag(): void {
  if (!isDesktopHost()) return;
  getCurrentWindow()
    .startDragging()
    .catch(() => undefined);
}

// Closing hands the keyboard back: the focused field lets go before the back end restores the
// focus to the application the user came from (or, when it refuses, simply hides the window).
export function closeOptimizerWindow(): void {
  const focused = document.activeElement;
  if (focused instanceof HTMLElement) focused.blur();
  dismissOptimizerAndRestoreFocus();
}
