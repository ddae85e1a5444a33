// @vitest-environment jsdom
// The settings hub inside the optimizer panel, as a user drives it: what each control saves or
// asks the back end (exact command names and argument keys over the fake IPC), what a plain
// browser leaves out, and the refresh while the hub is open.
import { act, cleanup, fireEvent, render, within } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { OptimizerWindow, type OptimizerWindowProps } from '../OptimizerWindow';
import { installFakeIpc, type FakeIpcControl, type FakeIpcOptions } from '../testing/fakeIpc';
import { removeWindowHost } from '../testing/fakeHost';
import {
  PREFERENCES_MIRROR_KEY,
  writePreferencesMirror,
  type StoredUserPreferences,
} from '../userPreferences';
import { UiDictionary } from '../i18n';

const zh = UiDictionary['zh-CN'];
const en = UiDictionary.en;
const settle = () => act(() => new Promise((done) => setTimeout(done, 0)));

let host: FakeIpcControl | null = null;
function installHost(options: FakeIpcOptions = {}) {
  host = installFakeIpc(window as unknown as Record<string, unknown>, { label: 'optimizer', ...options });
  return host;
}
const callsOf = (command: string) => host!.calls.filter((c) => c.command === command).map((c) => c.args);
const savedRecords = () => callsOf('save_user_preferences').map((a) => a.preferences as StoredUserPreferences);
const mirror = (): StoredUserPreferences => JSON.parse(localStorage.getItem(PREFERENCES_MIRROR_KEY) ?? '{}');

async function openHub(props: OptimizerWindowProps = {}, t = zh) {
  const view = render(<OptimizerWindow {...props} />);
  await settle();
  fireEvent.click(view.getByTitle(t.settingsTip));
  await settle();
  const q = <T extends Element = HTMLElement>(selector: string) => view.container.querySelector<T>(selector);
  return {
    view,
    q,
    section: (name: string) => q(`[data-section="${name}"]`),
    tab: (name: string) => fireEvent.click(q(`.pemo-settings-nav-pill[data-tab="${name}"]`)!),
    switchFor: (title: string) => within(view.container).getByText(title).closest('label')!.querySelector('input')!,
    button: (text: string) => within(view.container).getByText(text, { selector: 'button' }),
  };
}

beforeAll(async () => {
  await import('../host/core');
  await import('../host/event');
});

beforeEach(() => {
  localStorage.clear();
  localStorage.setItem('pemo_model_settings_v3', JSON.stringify({ providerMode: 'deepseek', deepseekApiKey: 'sk-test', customBaseUrl: '', customModelName: '', customApiKey: '' }));
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  removeWindowHost();
  host = null;
});

describe('tabs and layout', () => {
  it('shows the tab pills in order, each tab its sections, and the footer on every tab', async () => {
    localStorage.setItem('pemo_locale_v1', 'en');
    const ui = await openHub({}, en);
    expect([...ui.view.container.querySelectorAll('.pemo-settings-nav-pill')].map((p) => p.textContent)).toEqual(['All', 'Sound', 'Model', 'Pet', 'System']);
    const sections = () => [...ui.view.container.querySelectorAll('.pemo-settings-scroll > [data-section]')].map((s) => s.getAttribute('data-section'));
    expect(sections()).toEqual(['sound', 'model', 'pet', 'magic', 'system']);
    for (const [tab, shown] of [['sound', ['sound']], ['model', ['model']], ['pet', ['pet']], ['system', ['magic', 'system']]] as const) {
      ui.tab(tab);
      expect(sections()).toEqual(shown);
      expect(ui.q('.pemo-settings-footer-meta')!.textContent).toBe('Pemo Desk Buddy · v2.1.7 (Stable)');
      expect(ui.q(`.pemo-settings-nav-pill[data-tab="${tab}"]`)!.className).toBe('pemo-settings-nav-pill is-active');
    }
    expect(ui.q('.pemo-header .pemo-version-pill')!.textContent).toBe('v2.1.7');
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(ui.q('.pemo-settings-hub')).toBeNull();
    fireEvent.click(ui.view.getByTitle(en.settingsTip));
    expect(ui.q('.pemo-settings-hub')!.getAttribute('data-tab')).toBe('all');
  });

  it('the updater block shows its title once; the channel choice is named by it', async () => {
    const ui = await openHub();
    ui.tab('system');
    const block = ui.q('[data-block="updater"]')!;
    expect(within(block).getAllByText(zh.updaterSectionTitle)).toHaveLength(1);
    expect(within(block).getByRole('radiogroup', { name: zh.updaterSectionTitle })).toBeTruthy();
  });

  it('the tone chip opens the sound tab with the search field focused', async () => {
    writePreferencesMirror({ audio: { typingToneMode: 'piano' } });
    const view = render(<OptimizerWindow />);
    await settle();
    fireEvent.click(view.container.querySelector('.pemo-quick-tone-chip')!);
    await act(() => new Promise((done) => requestAnimationFrame(() => done(undefined))));
    expect(view.container.querySelector('.pemo-settings-hub')!.getAttribute('data-tab')).toBe('sound');
    expect(document.activeElement).toBe(view.container.querySelector('.pemo-song-search-input'));
  });
});

describe('sound', () => {
  it('the volume slider saves both volumes; the master switch hides the rest and keeps mode and piece', async () => {
    writePreferencesMirror({ audio: { typingToneMode: 'music_box', pianoPiece: 'turkish_march' } });
    const ui = await openHub();
    fireEvent.change(ui.q('.pemo-volume-slider')!, { target: { value: '55' } });
    expect(mirror().audio).toMatchObject({ interactionVolume: 0.55, typingVolume: 0.4 });
    expect(ui.q('.pemo-volume-pct')!.textContent).toBe('55%');
    expect(ui.q('.pemo-song-list')).not.toBeNull();
    fireEvent.click(ui.switchFor(zh.sfxMasterToggleLabel));
    for (const gone of ['.pemo-volume-slider', '.pemo-tone-cards-grid', '.pemo-repertoire-panel']) expect(ui.q(gone)).toBeNull();
    expect(ui.view.queryByText(zh.sfxTypingToggleLabel)).toBeNull();
    expect(mirror().audio).toMatchObject({ enabled: false, typingToneMode: 'music_box', pianoPiece: 'turkish_march' });
  });

  it.each([
    ['pebble', false],
    ['chord_flow', false],
    ['piano', true],
    ['music_box', true],
  ] as const)('%s mode shows the repertoire: %s', async (mode, shown) => {
    writePreferencesMirror({ audio: { typingToneMode: mode } });
    const ui = await openHub();
    expect(ui.q('.pemo-repertoire-panel') !== null).toBe(shown);
    expect(ui.q('.pemo-tone-card.is-active')!.getAttribute('data-mode')).toBe(mode);
  });

  it('a piece chosen in music_box mode keeps music_box; auto-cycle on then off returns to it, or to fur_elise', async () => {
    writePreferencesMirror({ audio: { typingToneMode: 'music_box' } });
    const ui = await openHub();
    const shuffle = () => fireEvent.click(ui.button(zh.sfxAutoCycleShort).closest('button')!);
    shuffle();
    expect(mirror().audio.pianoPiece).toBe('auto_cycle');
    shuffle();
    expect(mirror().audio).toMatchObject({ typingToneMode: 'music_box', pianoPiece: 'fur_elise' });
    fireEvent.click(ui.q('.pemo-song-row[data-piece="turkish_march"]')!);
    expect(mirror().audio).toMatchObject({ typingToneMode: 'music_box', pianoPiece: 'turkish_march' });
    shuffle();
    shuffle();
    expect(mirror().audio.pianoPiece).toBe('turkish_march');
    expect(ui.q('.pemo-now-playing-text')!.textContent).toBe('土耳其进行曲 · 莫扎特');
  });

  it('search: Enter takes the first result, no result offers to clear the filter', async () => {
    writePreferencesMirror({ audio: { typingToneMode: 'piano' } });
    const ui = await openHub();
    const search = ui.q<HTMLInputElement>('.pemo-song-search-input')!;
    fireEvent.change(search, { target: { value: 'zzzz-no-piece' } });
    expect(ui.q('.pemo-song-empty')!.textContent).toContain(zh.sfxEmptySearchHint);
    fireEvent.click(ui.button(zh.sfxResetFilterBtn));
    expect(search.value).toBe('');
    expect(ui.q('.pemo-song-count-badge')!.textContent).toBe('17/17');
    fireEvent.change(search, { target: { value: 'mozart' } });
    const first = ui.q('.pemo-song-row')!.getAttribute('data-piece');
    fireEvent.keyDown(search, { key: 'Enter' });
    expect(mirror().audio.pianoPiece).toBe(first);
  });
});

describe('host mode commands', () => {
  it('tone cards and pieces preview through the back end with exact keys', async () => {
    installHost({ answers: { get_user_preferences: { resolve: { existsOnDisk: true, preferences: { audio: { typingToneMode: 'pebble', pianoPiece: 'minuet_in_g' } } } } } });
    const ui = await openHub();
    fireEvent.click(ui.q('.pemo-tone-card[data-mode="piano"]')!);
    await settle();
    fireEvent.click(ui.q('.pemo-song-row[data-piece="fur_elise"]')!);
    await settle();
    expect(callsOf('preview_typing_tone_mode')).toEqual([
      { mode: 'piano', pianoPiece: 'minuet_in_g' },
      { mode: 'piano', pianoPiece: 'fur_elise' },
    ]);
    expect(savedRecords().at(-1)!.audio).toMatchObject({ typingToneMode: 'piano', pianoPiece: 'fur_elise' });
  });

  it('perching off survives later saves; the grant button adopts the answer', async () => {
    installHost({
      answers: {
        set_auto_perch_enabled: { resolve: { autoPerchEnabled: false, accessibilityTrusted: false, currentlyPerched: false, targetApp: null, targetSource: null } },
        request_accessibility_permission: { resolve: { autoPerchEnabled: false, accessibilityTrusted: true, currentlyPerched: false, targetApp: null, targetSource: null } },
      },
    });
    const ui = await openHub();
    ui.tab('system');
    fireEvent.click(ui.switchFor(zh.perchToggleLabel));
    await settle();
    expect(callsOf('set_auto_perch_enabled')).toEqual([{ enabled: false }]);
    fireEvent.click(ui.switchFor(zh.autoClearToggleLabel));
    await settle();
    expect(savedRecords().at(-1)).toMatchObject({ autoPerchEnabled: false, autoClearOnOpen: false });
    fireEvent.click(ui.button(zh.perchAxGrantBtn));
    await settle();
    expect(callsOf('request_accessibility_permission')).toEqual([{}]);
    expect(ui.view.getByText(zh.perchAxGrantedBadge)).toBeTruthy();
  });

  it('shortcuts: blank does nothing, a rewritten one is shown and saved, a refusal reaches the error line', async () => {
    installHost({
      answers: {
        get_global_shortcut_status: { resolve: { shortcut: 'Alt+S', registered: true, error: null } },
        update_magic_shortcut: { resolve: { shortcut: 'Ctrl+Alt+E', registered: true, error: null } },
        update_global_shortcut: { reject: 'Shortcut "Alt+Q" is taken by another application.' },
      },
    });
    const ui = await openHub();
    ui.tab('system');
    const fields = () => [...ui.view.container.querySelectorAll<HTMLInputElement>('.pemo-shortcut-row input')];
    expect(fields().map((f) => f.value)).toEqual(['Alt+E', 'Alt+S']);
    fireEvent.change(fields()[0], { target: { value: '   ' } });
    fireEvent.click(within(fields()[0].closest('label')!).getByText(zh.shortcutApplyBtn));
    await settle();
    expect(callsOf('update_magic_shortcut')).toEqual([]);
    fireEvent.change(fields()[0], { target: { value: ' ctrl+alt+e ' } });
    fireEvent.click(within(fields()[0].closest('label')!).getByText(zh.shortcutApplyBtn));
    await settle();
    expect(callsOf('update_magic_shortcut')).toEqual([{ shortcut: 'ctrl+alt+e' }]);
    expect(fields()[0].value).toBe('Ctrl+Alt+E');
    expect(within(fields()[0].closest('label')!).getByText(zh.shortcutApplied)).toBeTruthy();
    expect(savedRecords().at(-1)!.magicOptimize.shortcut).toBe('Ctrl+Alt+E');
    expect(ui.q('.pemo-magic-shortcut-badge')!.textContent).toBe('Ctrl+Alt+E');
    fireEvent.change(fields()[1], { target: { value: 'Alt+Q' } });
    fireEvent.click(within(fields()[1].closest('label')!).getByText(zh.shortcutApplyBtn));
    await settle();
    expect(callsOf('update_global_shortcut')).toEqual([{ shortcut: 'Alt+Q' }]);
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(ui.q('.pemo-error-bar')!.textContent).toBe('Shortcut "Alt+Q" is taken by another application.');
  });

  it('agent test, hook copy and channel go to the back end; the channel is not saved by the writer', async () => {
    installHost();
    writePreferencesMirror({ agentBridgeEnabled: true });
    const ui = await openHub();
    ui.tab('system');
    fireEvent.click(ui.button(zh.agentBridgeTestBtn));
    fireEvent.click(ui.button(zh.agentBridgeCopyHookBtn));
    await settle();
    expect(callsOf('trigger_agent_status_demo')).toEqual([{ status: 'done', agent: 'Claude Code' }]);
    expect(callsOf('copy_prompt_to_clipboard')).toHaveLength(1);
    expect(ui.view.getByText(zh.agentBridgeHookCopiedBtn)).toBeTruthy();
    const saves = savedRecords().length;
    fireEvent.click(ui.button(zh.updaterChannelBeta));
    await settle();
    expect(callsOf('set_release_channel')).toEqual([{ channel: 'beta' }]);
    expect(savedRecords()).toHaveLength(saves);
    expect(ui.q('.pemo-settings-footer-meta')!.textContent).toBe('汀禾 Pemo Desk Buddy · v2.1.7 (抢先版 (Beta))');
    fireEvent.click(ui.switchFor(zh.autoClearToggleLabel));
    await settle();
    expect(savedRecords().at(-1)!.releaseChannel).toBe('beta');
  });

  it('refreshes perch and statistics every 1.5 s while accessibility is not granted, and stops when the hub closes', async () => {
    const stats = { exposures: 4, triggered: 2, succeeded: 1, undone: 0, fallbackCopied: 0, autoMuted: 0 };
    installHost({
      answers: {
        get_perch_settings: { resolve: { autoPerchEnabled: true, accessibilityTrusted: false, currentlyPerched: false, targetApp: null, targetSource: null } },
        get_user_preferences: { resolve: { existsOnDisk: true, preferences: { magicOptimize: { shortcut: 'Alt+M', stats } } } },
      },
    });
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    const ui = await openHub();
    ui.tab('system');
    await settle();
    const polls = () => callsOf('get_perch_settings').length;
    const first = polls();
    expect(first).toBeGreaterThanOrEqual(1);
    await act(async () => vi.advanceTimersByTime(1500 * 3));
    await settle();
    expect(polls()).toBe(first + 3);
    expect(ui.q('.pemo-magic-stats-strip')!.textContent).toBe('本机匿名统计：提醒 4 次 · 施法 2 次 · 原地写回 1 次 · 撤回 0 次');
    expect(ui.q('.pemo-magic-shortcut-badge')!.textContent).toBe('Alt+M');
    fireEvent.click(ui.button(zh.settingsBackBtn).closest('button')!);
    await act(async () => vi.advanceTimersByTime(1500 * 3));
    expect(polls()).toBe(first + 3);
    host!.setAnswer('get_perch_settings', { resolve: { autoPerchEnabled: true, accessibilityTrusted: true, currentlyPerched: false, targetApp: null, targetSource: null } });
    fireEvent.click(ui.view.getByTitle(zh.settingsTip));
    await settle();
    await settle();
    const trusted = polls();
    await act(async () => vi.advanceTimersByTime(1500 * 3));
    expect(polls()).toBe(trusted);
  });
});

describe('update mirror', () => {
  it.each([
    ['http://mirror.example/updates', ''],
    [' HTTPS://Mirror.example/u ', 'HTTPS://Mirror.example/u'],
    ['', ''],
  ])('%j is kept as %j, saved and confirmed', async (typed, kept) => {
    installHost();
    const ui = await openHub();
    ui.tab('system');
    const field = ui.q<HTMLInputElement>(`input[placeholder="${zh.updaterMirrorPlaceholder}"]`)!;
    fireEvent.change(field, { target: { value: typed } });
    fireEvent.click(within(field.closest('label')!).getByText(zh.shortcutApplyBtn));
    await settle();
    expect(field.value).toBe(kept);
    expect(savedRecords().at(-1)!.customUpdateEndpoint).toBe(kept);
    expect(ui.view.getByText(zh.updaterMirrorSavedTip)).toBeTruthy();
  });
});

describe('in a plain browser', () => {
  it('has no perch block and no panel shortcut row; the agent test makes the page celebrate', async () => {
    const onOptimizeDone = vi.fn();
    writePreferencesMirror({ agentBridgeEnabled: true });
    const ui = await openHub({ onOptimizeDone });
    ui.tab('system');
    expect(ui.q('[data-block="perch"]')).toBeNull();
    expect(ui.view.queryByText(zh.shortcutLabel)).toBeNull();
    expect(ui.view.container.querySelectorAll('.pemo-shortcut-row')).toHaveLength(1);
    fireEvent.click(ui.button(zh.agentBridgeTestBtn));
    expect(onOptimizeDone).toHaveBeenCalledTimes(1);
  });

  it('the in-place optimizer shortcut is saved as typed, trimmed', async () => {
    const ui = await openHub();
    ui.tab('system');
    const field = ui.view.container.querySelector<HTMLInputElement>('.pemo-shortcut-row input')!;
    fireEvent.change(field, { target: { value: ' Ctrl+Shift+K ' } });
    fireEvent.click(within(field.closest('label')!).getByText(zh.shortcutApplyBtn));
    await settle();
    expect(mirror().magicOptimize.shortcut).toBe('Ctrl+Shift+K');
  });
});
