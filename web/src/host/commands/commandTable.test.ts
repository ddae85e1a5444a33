import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { installFakeHost, removeWindow, type FakeHost } from '../../testing/fakeHost';
import { frontendBus } from '../../bus/bus';
import type { FrontendBusMessage } from '../../bus/busMessages';
import { normaliseUserPreferences } from '../../userPreferences/preferencesNormaliser';
import {
  checkAppUpdate,
  companionConfigPath,
  copyPromptToClipboard,
  dismissOptimizerAndRestoreFocus,
  downloadAndInstallUpdate,
  fitOptimizerHeight,
  getAppUpdateConfig,
  getGlobalShortcutStatus,
  getMagicShortcutStatus,
  getMagicState,
  getPerchSettings,
  openExternalUpdateUrl,
  playInteractionSfx,
  popupPetQuickMenu,
  previewTypingToneMode,
  requestAccessibilityPermission,
  resizeOptimizerFromGrip,
  setAppLocale,
  setAutoPerchEnabled,
  setPinnedState,
  setReleaseChannel,
  streamOptimizePrompt,
  toggleOptimizerWindowFromPet,
  triggerAgentStatusDemo,
  triggerMagicOptimizeNow,
  triggerPetPatInteraction,
  undoLastMagicOptimization,
  updateGlobalShortcut,
  updateMagicShortcut,
} from '.';
import {
  loadUserPreferences,
  pollUserPreferences,
  saveUserPreferences,
  setOnboardingStatus,
} from '../../userPreferences';
import { type AppUpdateInfo, type OptimizeRequest } from '..';

// The framework modules load on first use; loading them once up front keeps that first load's
// time out of the delivery waits below.
beforeAll(async () => {
  await import('../core');
  await import('../event');
  await import('../window');
});

const flush = () => new Promise((resolve) => setTimeout(resolve, 20));
const REFUSAL = '拒绝 "refused"';
const offer: AppUpdateInfo = { version: '2.2.0', notes: 'n', mandatory: false, fallbackBrowserUrl: 'https://example.org/r' };
const request = { rawInput: 'x', uiLocale: 'en' } as OptimizeRequest;
const perch = { autoPerchEnabled: true, accessibilityTrusted: true, currentlyPerched: false, targetApp: null, targetSource: null };
const defaults = normaliseUserPreferences(undefined);
const local = vi.fn();

// Outcome of a call: its value, or the text it rejected with.
async function outcome(call: () => unknown): Promise<unknown> {
  try {
    const value = await call();
    await flush();
    return value;
  } catch (error) {
    return { rejected: (error as Error).message };
  }
}

interface Row {
  command: string;
  call: () => unknown;
  args: Record<string, unknown>;
  answer?: unknown;
  answered?: unknown; // what the call gives with the answer (default: undefined)
  onRejection: unknown; // what the call gives when the back end refuses
  inBrowser: unknown; // what the call gives in a plain browser
  browserBus?: string[];
  browserLocal?: boolean; // the caller's local fallback runs
}

const ROWS: Row[] = [
  { command: 'get_user_preferences', call: pollUserPreferences, args: {},
    answer: { existsOnDisk: true, preferences: { releaseChannel: 'beta' } },
    answered: { existsOnDisk: true, preferences: { ...defaults, releaseChannel: 'beta' } },
    onRejection: null, inBrowser: { existsOnDisk: false, preferences: defaults } },
  { command: 'save_user_preferences', call: () => saveUserPreferences({ autoClearOnOpen: false }),
    args: { preferences: { ...defaults, autoClearOnOpen: false } },
    answer: { autoPerchEnabled: false }, answered: { ...defaults, autoPerchEnabled: false },
    onRejection: { ...defaults, autoClearOnOpen: false }, inBrowser: { ...defaults, autoClearOnOpen: false } },
  { command: 'play_interaction_sfx', call: () => playInteractionSfx('bubble_pop'), args: { cue: 'bubble_pop' },
    onRejection: undefined, inBrowser: undefined },
  { command: 'preview_typing_tone_mode', call: () => previewTypingToneMode('piano'), args: { mode: 'piano', pianoPiece: null },
    onRejection: undefined, inBrowser: undefined },
  { command: 'companion_config_path', call: companionConfigPath, args: {}, answer: '/home/u/.config/x', answered: '/home/u/.config/x',
    onRejection: null, inBrowser: null },
  { command: 'get_magic_state', call: getMagicState, args: {}, answer: { phase: 'idle' }, answered: { phase: 'idle' },
    onRejection: null, inBrowser: null },
  { command: 'toggle_optimizer_window_from_pet', call: toggleOptimizerWindowFromPet, args: {},
    onRejection: undefined, inBrowser: undefined, browserBus: ['OPTIMIZER_TOGGLE'] },
  { command: 'trigger_pet_pat_interaction', call: () => triggerPetPatInteraction('cheek', local), args: { zone: 'cheek' },
    onRejection: undefined, inBrowser: undefined, browserLocal: true },
  { command: 'popup_pet_quick_menu', call: popupPetQuickMenu, args: {},
    onRejection: undefined, inBrowser: undefined, browserBus: ['OPEN_COMPANION_SETTINGS', 'OPTIMIZER_TOGGLE'] },
  { command: 'undo_last_magic_optimization', call: undoLastMagicOptimization, args: {}, onRejection: undefined, inBrowser: undefined },
  { command: 'trigger_magic_optimize_now', call: triggerMagicOptimizeNow, args: {}, onRejection: undefined, inBrowser: undefined },
  { command: 'fit_optimizer_height', call: () => fitOptimizerHeight(311.6), args: { height: 312 }, onRejection: undefined, inBrowser: undefined },
  { command: 'resize_optimizer_from_grip', call: () => resizeOptimizerFromGrip({ x: -5, y: 7, width: 360, height: null, finished: true }),
    args: { x: -5, y: 7, width: 360, height: null, finished: true }, onRejection: undefined, inBrowser: undefined },
  { command: 'set_pinned_state', call: () => setPinnedState(true), args: { pinned: true }, onRejection: undefined, inBrowser: undefined },
  { command: 'dismiss_optimizer_and_restore_focus', call: dismissOptimizerAndRestoreFocus, args: {},
    onRejection: undefined, inBrowser: undefined, browserBus: ['OPTIMIZER_CLOSED'] },
  { command: 'set_app_locale', call: () => setAppLocale('en'), args: { locale: 'en' }, onRejection: undefined, inBrowser: undefined },
  { command: 'get_global_shortcut_status', call: getGlobalShortcutStatus, args: {}, answer: { shortcut: 'Alt+S' },
    answered: { shortcut: 'Alt+S' }, onRejection: null, inBrowser: null },
  { command: 'get_magic_shortcut_status', call: getMagicShortcutStatus, args: {}, answer: { shortcut: 'Alt+E' },
    answered: { shortcut: 'Alt+E' }, onRejection: null, inBrowser: null },
  { command: 'stream_optimize_prompt', call: () => streamOptimizePrompt(request, () => undefined), args: { request },
    onRejection: { rejected: REFUSAL }, inBrowser: { rejected: 'the streamed optimisation runs only inside the desktop program' } },
  { command: 'copy_prompt_to_clipboard', call: () => copyPromptToClipboard('p'), args: { text: 'p' },
    onRejection: { rejected: REFUSAL }, inBrowser: undefined },
  { command: 'get_perch_settings', call: getPerchSettings, args: {}, answer: perch, answered: perch, onRejection: null, inBrowser: null },
  { command: 'set_auto_perch_enabled', call: () => setAutoPerchEnabled(false), args: { enabled: false }, answer: perch, answered: perch,
    onRejection: null, inBrowser: null },
  { command: 'request_accessibility_permission', call: requestAccessibilityPermission, args: {}, answer: perch, answered: perch,
    onRejection: null, inBrowser: null },
  { command: 'update_global_shortcut', call: () => updateGlobalShortcut('  Alt+P '), args: { shortcut: 'Alt+P' },
    answer: { shortcut: 'Alt+P' }, answered: { shortcut: 'Alt+P' }, onRejection: { rejected: REFUSAL }, inBrowser: null },
  { command: 'update_magic_shortcut', call: () => updateMagicShortcut(' alt+q '), args: { shortcut: 'alt+q' },
    answer: { shortcut: 'Alt+Q' }, answered: 'Alt+Q', onRejection: { rejected: REFUSAL }, inBrowser: 'alt+q' },
  { command: 'trigger_agent_status_demo', call: () => triggerAgentStatusDemo(local), args: { status: 'done', agent: 'Claude Code' },
    onRejection: undefined, inBrowser: undefined, browserLocal: true },
  { command: 'get_app_update_config', call: getAppUpdateConfig, args: {}, answer: { currentVersion: 'v2.1.7' },
    answered: { currentVersion: '2.1.7' }, onRejection: null, inBrowser: null },
  { command: 'check_app_update', call: () => checkAppUpdate(), args: { silent: true }, answer: { available: false },
    answered: { available: false }, onRejection: null, inBrowser: null },
  { command: 'set_release_channel', call: () => setReleaseChannel('beta'), args: { channel: 'beta' }, onRejection: undefined, inBrowser: undefined },
  { command: 'download_and_install_update', call: () => downloadAndInstallUpdate(offer), args: { update: offer },
    answer: { ok: true }, answered: { ok: true }, onRejection: { rejected: REFUSAL },
    inBrowser: { ok: false, installedVersion: null, stagedPath: null, requiresManualDownload: true,
      fallbackBrowserUrl: 'https://example.org/r', errorCode: 'NOT_IN_DESKTOP_HOST',
      message: 'Preview mode cannot replace native app bundles.' } },
  { command: 'open_external_update_url', call: () => openExternalUpdateUrl('https://example.org/r'), args: { url: 'https://example.org/r' },
    onRejection: undefined, inBrowser: undefined },
];

function commandCalls(host: FakeHost) {
  return host.calls.filter((c) => !c.command.startsWith('plugin:'));
}

afterEach(() => {
  removeWindow();
  local.mockReset();
  vi.restoreAllMocks();
});

describe('command wrappers, one row per command', () => {
  it.each(ROWS)('$command: name and exact argument keys, and the answer used', async (row) => {
    const host = installFakeHost({ answers: row.answer === undefined ? {} : { [row.command]: { resolve: row.answer } } });
    expect(await outcome(row.call)).toEqual(row.answered);
    expect(commandCalls(host)).toEqual([{ command: row.command, args: row.args }]);
    expect(local).not.toHaveBeenCalled();
  });

  it.each(ROWS)('$command: its rejection policy', async (row) => {
    installFakeHost({ answers: { [row.command]: { reject: REFUSAL } } });
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    expect(await outcome(row.call)).toEqual(row.onRejection);
    const warns = row.command === 'undo_last_magic_optimization' || row.command === 'trigger_magic_optimize_now';
    expect(warn.mock.calls).toEqual(warns ? [['[magic] bubble action failed:', REFUSAL]] : []);
  });

  it.each(ROWS)('$command: in a plain browser no invoke, and its fallback', async (row) => {
    const host = installFakeHost();
    delete (window as unknown as Record<string, unknown>).__PEMO_IPC__;
    Object.assign(window, { open: vi.fn() });
    Object.defineProperty(globalThis, 'navigator', { value: { clipboard: { writeText: vi.fn(async () => undefined) } }, configurable: true });
    const heard: string[] = [];
    const stop = frontendBus.subscribe((m: FrontendBusMessage) => heard.push(m.type));
    expect(await outcome(row.call)).toEqual(row.inBrowser);
    stop();
    expect(host.calls).toEqual([]);
    expect(heard).toEqual(row.browserBus ?? []);
    expect(local).toHaveBeenCalledTimes(row.browserLocal ? 1 : 0);
  });
});

describe('preference loader and onboarding rows', () => {
  it('the loader adopts an existing file and propagates a refusal', async () => {
    const host = installFakeHost({ answers: { get_user_preferences: { resolve: { existsOnDisk: true, preferences: { autoClearOnOpen: false } } } } });
    expect(await loadUserPreferences(null)).toEqual({ existsOnDisk: true, preferences: { ...defaults, autoClearOnOpen: false } });
    expect(commandCalls(host)).toEqual([{ command: 'get_user_preferences', args: {} }]);
    host.setAnswer('get_user_preferences', { reject: REFUSAL });
    await expect(loadUserPreferences(null)).rejects.toBe(REFUSAL);
  });

  it('set_onboarding_status sends the status, normalises the answer, keeps the local state on refusal', async () => {
    const host = installFakeHost({ answers: { set_onboarding_status: { resolve: { status: 'skipped', completedVersion: '2.1.7', updatedAtMs: 5.5 } } } });
    expect(await setOnboardingStatus('skipped', defaults)).toEqual({ status: 'skipped', completedVersion: '2.1.7', updatedAtMs: 5 });
    expect(commandCalls(host)).toEqual([{ command: 'set_onboarding_status', args: { status: 'skipped' } }]);
    host.setAnswer('set_onboarding_status', { reject: REFUSAL });
    expect(await setOnboardingStatus('completed', defaults)).toMatchObject({ status: 'completed', completedVersion: '1.8.0' });
    delete (window as unknown as Record<string, unknown>).__PEMO_IPC__;
    expect(await setOnboardingStatus('pending', defaults)).toMatchObject({ status: 'pending', completedVersion: null });
  });
});

describe('release page addresses in a plain browser', () => {
  it.each([
    ['https://example.org/r', 'https://example.org/r'],
    ['  https://example.org/r  ', 'https://example.org/r'],
    ['HTTPS://example.org/r', null],
    ['http://example.org/r', null],
    ['javascript:alert(1)', null],
    [' javascript:https://x', null],
    ['file:///etc/passwd', null],
    ['', null],
  ])('%j opens %j', (url, opened) => {
    installFakeHost();
    delete (window as unknown as Record<string, unknown>).__PEMO_IPC__;
    const open = vi.fn();
    Object.assign(window, { open });
    openExternalUpdateUrl(url);
    expect(open.mock.calls).toEqual(opened ? [[opened, '_blank', 'noopener,noreferrer']] : []);
  });
});

describe('dismissing the optimizer', () => {
  it('announces OPTIMIZER_CLOSED first and still hides the window when the back end refuses', async () => {
    const host = installFakeHost({ label: 'optimizer', answers: { dismiss_optimizer_and_restore_focus: { reject: REFUSAL } } });
    dismissOptimizerAndRestoreFocus();
    await flush();
    const names = host.calls.map((c) => c.command);
    expect(names).toEqual(['plugin:event|emit', 'dismiss_optimizer_and_restore_focus', 'plugin:window|hide']);
    expect(host.calls[0].args).toEqual({ event: 'pemo://bus', payload: { type: 'OPTIMIZER_CLOSED' } });
  });
});

describe('the stream helper', () => {
  it('registers the stream listener before invoking and releases it when the stream ends', async () => {
    const host = installFakeHost();
    const seen: unknown[] = [];
    let finish: (v: unknown) => void = () => undefined;
    host.setAnswer('stream_optimize_prompt', { resolve: null });
    const ipc = (window as unknown as { __PEMO_IPC__: { invoke: (c: string, a?: object) => Promise<unknown> } }).__PEMO_IPC__;
    const invoke = ipc.invoke.bind(ipc);
    ipc.invoke = (command, args) => {
      const answer = invoke(command, args);
      if (command !== 'stream_optimize_prompt') return answer;
      expect(host.listenerCount()).toBe(1);
      return new Promise((resolve) => (finish = resolve));
    };
    const done = streamOptimizePrompt(request, (e) => seen.push(e));
    await flush();
    host.deliver('pemo://optimize-stream', { delta: 'a', done: false });
    host.deliver('pemo://optimize-stream', { delta: 'b', done: true });
    finish(null);
    await done;
    host.deliver('pemo://optimize-stream', { delta: 'late', done: true });
    expect(seen).toEqual([{ delta: 'a', done: false }, { delta: 'b', done: true }]);
    expect(host.listenerCount()).toBe(0);
    expect(host.calls.map((c) => c.command)).toEqual(['plugin:event|listen', 'stream_optimize_prompt', 'plugin:event|unlisten']);
  });

  it('releases the listener on a rejection and never invokes when the listener cannot be registered', async () => {
    const host = installFakeHost({ answers: { stream_optimize_prompt: { reject: REFUSAL } } });
    await expect(streamOptimizePrompt(request, () => undefined)).rejects.toThrow(REFUSAL);
    expect(host.listenerCount()).toBe(0);
    const refused = installFakeHost({ refuse: 'plugin:event|listen' });
    await expect(streamOptimizePrompt(request, () => undefined)).rejects.toThrow('not allowed by ACL');
    expect(refused.calls.map((c) => c.command)).toEqual(['plugin:event|listen']);
  });
});

describe('module loading', () => {
  it('a failed import of the framework module is a rejection of the call', async () => {
    vi.resetModules();
    vi.doMock('../core', () => {
      throw new Error('module failed to load');
    });
    const bridge = await import('../hostBridge');
    installFakeHost();
    await expect(bridge.invokeCommand('get_magic_state')).rejects.toThrow();
    vi.doUnmock('../core');
  });
});

describe('argument keys come from the back end table', () => {
  it('refuses, at compile time, a command or a key the table does not have', async () => {
    const { invokeCommand } = await import('../hostBridge');
    installFakeHost();
    // @ts-expect-error a misspelt argument key
    await invokeCommand('set_pinned_state', { pined: true });
    // @ts-expect-error a command the back end does not serve
    await invokeCommand('set_pinned', { pinned: true });
    // @ts-expect-error a required argument left out
    await invokeCommand('set_app_locale', {});
    await invokeCommand('preview_typing_tone_mode', { mode: 'piano', pianoPiece: null });
  });
});
