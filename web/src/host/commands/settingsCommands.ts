// Commands of the optimizer panel and its settings hub.
import { invokeAndForget, invokeOrNull, invokeOrRejectText } from '../commandPolicies';
import { isDesktopHost, rejectionText } from '../hostBridge';
import type { Locale, PerchStatus, ShortcutStatus } from '../records';

// So that the tray and the native menus speak the page's language.
export function setAppLocale(locale: Locale): void {
  invokeAndForget('set_app_locale', { locale });
}

export function getGlobalShortcutStatus(): Promise<ShortcutStatus | null> {
  return invokeOrNull('get_global_shortcut_status');
}

export function getMagicShortcutStatus(): Promise<ShortcutStatus | null> {
  return invokeOrNull('get_magic_shortcut_status');
}

// Rejects with the text to show (the panel shows it in its copy-failed hint).
export async function copyPromptToClipboard(text: string): Promise<void> {
  if (isDesktopHost()) {
    await invokeOrRejectText('copy_prompt_to_clipboard', { text });
    return;
  }
  try {
    if (typeof navigator === 'undefined' || !navigator.clipboard) throw new Error('clipboard unavailable');
    await navigator.clipboard.writeText(text);
  } catch (reason) {
    throw new Error(rejectionText(reason));
  }
}

export function getPerchSettings(): Promise<PerchStatus | null> {
  return invokeOrNull('get_perch_settings');
}

// Null (a plain browser, or a refusal) means: keep the switch as the user just set it.
export function setAutoPerchEnabled(enabled: boolean): Promise<PerchStatus | null> {
  return invokeOrNull('set_auto_perch_enabled', { enabled });
}

export function requestAccessibilityPermission(): Promise<PerchStatus | null> {
  return invokeOrNull('request_accessibility_permission');
}

// Rejects with the back end's text, which the settings show; null in a plain browser.
export async function updateGlobalShortcut(shortcut: string): Promise<ShortcutStatus | null> {
  if (!isDesktopHost()) return null;
  return invokeOrRejectText('update_global_shortcut', { shortcut: shortcut.trim() });
}

// The shortcut to show and keep in the preferences: the back end's form of it, or the typed text
// (in a plain browser the preferences are the only place it goes). Rejects with the back end's text.
export async function updateMagicShortcut(shortcut: string): Promise<string> {
  const typed = shortcut.trim();
  if (!isDesktopHost()) return typed;
  const status: ShortcutStatus | null = await invokeOrRejectText('update_magic_shortcut', { shortcut: typed });
  return status && typeof status.shortcut === 'string' && status.shortcut ? status.shortcut : typed;
}

// The agent bridge's test button. A plain browser has no bridge: the panel celebrates a finished
// optimisation instead (`showLocally`).
export function triggerAgentStatusDemo(showLocally: () => void): void {
  if (isDesktopHost()) invokeAndForget('trigger_agent_status_demo', { status: 'done', agent: 'Claude Code' });
  else showLocally();
}

// The companion files' folder, shown in the companion settings; none in a plain browser.
export function companionConfigPath(): Promise<string | null> {
  return invokeOrNull('companion_config_path');
}
