// The panel's small decisions, kept apart from the component so each reads as a table.
import type { TriageMode } from '../host';

export type EscapeAction = 'closeSettings' | 'closeDrawer' | 'closePanel' | 'none';

// Escape closes the innermost thing open; a pinned panel otherwise stays.
export function escapeAction(settingsOpen: boolean, drawerOpen: boolean, pinned: boolean): EscapeAction {
  if (settingsOpen) return 'closeSettings';
  if (drawerOpen) return 'closeDrawer';
  return pinned ? 'none' : 'closePanel';
}

export interface KeyInfo {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey?: boolean;
  repeat?: boolean;
  keyCode?: number;
}

export function isDepthToggle(event: KeyInfo): boolean {
  return (event.ctrlKey || event.metaKey) && event.key.toLowerCase() === 'd';
}

export function isGenerateChord(event: KeyInfo, composing: boolean): boolean {
  return (event.ctrlKey || event.metaKey) && event.key === 'Enter' && !composing;
}

// Which key presses in the text box get the typing cue.
export function isTypingCueKey(event: KeyInfo): boolean {
  if (event.repeat || event.ctrlKey || event.metaKey || event.altKey) return false;
  if (event.key.length === 1 || event.keyCode === 229) return true;
  return ['Process', 'Backspace', 'Delete', 'Enter'].includes(event.key);
}

// After a copy the panel stays when pinned, when Alt was held, and always in a plain browser.
export function staysOpenAfterCopy(pinned: boolean, altHeld: boolean, desktopHost: boolean): boolean {
  return pinned || altHeld || !desktopHost;
}

export const COPY_CLOSE_DELAY_MS = 160;
export const COPY_MARK_MS = 1800;

export function nextTriageMode(mode: TriageMode): TriageMode {
  return mode === 'auto' ? 'on' : mode === 'on' ? 'off' : 'auto';
}
