// @vitest-environment jsdom
// The panel as a user drives it, in a DOM: the open step, the keys, copy, the role badge, custom
// roles, the key bars and the preference save. The model request is replaced by a controllable
// stand-in (its own tests cover it); the desktop host by the fake IPC object.
import { act, cleanup, fireEvent, render, waitFor } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeIpc, type FakeIpcControl, type FakeIpcOptions } from '../testing/fakeIpc';
import { removeWindowHost } from '../testing/fakeHost';
import { UiDictionary } from '../i18n';
import { writePreferencesMirror } from '../userPreferences';
import type { GenerationParams } from './generation';
import { OptimizerWindow, type OptimizerWindowProps } from '../OptimizerWindow';

interface PendingGeneration {
  params: GenerationParams;
  resolve: (text: string) => void;
  reject: (reason: Error) => void;
}

const requests = vi.hoisted(() => [] as PendingGeneration[]);
vi.mock('./generation', () => ({
  generatePrompt: (params: GenerationParams) => new Promise<string>((resolve, reject) => requests.push({ params, resolve, reject })),
}));

const zh = UiDictionary['zh-CN'];
const WITH_KEY = { providerMode: 'deepseek', deepseekApiKey: 'sk-test', customBaseUrl: '', customModelName: '', customApiKey: '' };

function storeModelSettings(settings: object) {
  localStorage.setItem('pemo_model_settings_v3', JSON.stringify(settings));
}

let host: FakeIpcControl | null = null;
function installHost(options: FakeIpcOptions = {}) {
  host = installFakeIpc(window as unknown as Record<string, unknown>, { label: 'optimizer', ...options });
  return host;
}

function renderPanel(props: OptimizerWindowProps = {}) {
  const view = render(<OptimizerWindow {...props} />);
  const find = <T extends Element>(selector: string) => view.container.querySelector<T>(selector);
  const ui = {
    view,
    root: () => find<HTMLDivElement>('.pemo-glass-panel')!,
    input: () => find<HTMLTextAreaElement>('.pemo-input-card textarea')!,
    generate: () => find<HTMLButtonElement>('.pemo-generate-btn')!,
    badge: () => find('.pemo-active-role-badge')?.textContent,
    error: () => find('.pemo-error-bar')?.textContent ?? null,
    restore: () => find<HTMLButtonElement>('[data-restore-draft]'),
    copy: () => find<HTMLButtonElement>('.pemo-copy-btn')!,
    depth: () => find('.pemo-depth-switch .is-active')?.textContent,
    settingsOpen: () => ui.root().classList.contains('is-settings-mode'),
    settingsTab: () => find('.pemo-settings-hub')?.getAttribute('data-tab') ?? null,
    drawer: () => find('.pemo-drawer-card'),
    click: (selector: string) => fireEvent.click(find(selector)!),
    byTitle: (title: string | RegExp) => view.getByTitle(title),
    type: (text: string) => fireEvent.change(ui.input(), { target: { value: text } }),
    press: (init: KeyboardEventInit) => fireEvent.keyDown(window, init),
  };
  return ui;
}

// Lets pending promise reactions (the fake host's answers, the stand-in request) run.
const settle = () => act(() => new Promise((done) => setTimeout(done, 0)));

async function finishGeneration(text: string) {
  await act(async () => requests.at(-1)!.resolve(text));
}

// The framework modules load on first use; loading them up front keeps that load out of the
// fake-timer steps below.
beforeAll(async () => {
  await import('../host/core');
  await import('../host/event');
});

beforeEach(() => {
  localStorage.clear();
  requests.length = 0;
  storeModelSettings(WITH_KEY);
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  removeWindowHost();
  host = null;
});

describe('the open step', () => {
  it.each([
    ['typed and not copied: cleared, the draft offered', { autoClear: true, text: 'fix the build', generating: false, copied: false }, '', true],
    ['blank input: cleared without a draft', { autoClear: true, text: '   ', generating: false, copied: false }, '', false],
    ['after a copy: cleared without a draft', { autoClear: true, text: 'fix the build', generating: false, copied: true }, '', false],
    ['auto-clear off: nothing cleared', { autoClear: false, text: 'fix the build', generating: false, copied: false }, 'fix the build', false],
    ['during a generation: nothing cleared', { autoClear: true, text: 'fix the build', generating: true, copied: false }, 'fix the build', false],
  ])('%s', async (_name, setup, inputAfter, draftOffered) => {
    writePreferencesMirror({ autoClearOnOpen: setup.autoClear });
    Object.defineProperty(navigator, 'clipboard', { value: { writeText: vi.fn(async () => undefined) }, configurable: true });
    const ui = renderPanel({ focusSignal: 0 });
    await settle();
    ui.type(setup.text);
    if (setup.generating || setup.copied) fireEvent.click(ui.generate());
    if (setup.copied) {
      await finishGeneration('the finished prompt');
      fireEvent.click(ui.copy());
      await settle();
      expect(ui.copy().textContent).toBe(zh.copiedBtn);
    }
    ui.view.rerender(<OptimizerWindow focusSignal={1} />);
    await settle();
    expect(ui.input().value).toBe(inputAfter);
    expect(ui.restore() !== null).toBe(draftOffered);
    if (draftOffered) {
      fireEvent.click(ui.restore()!);
      expect(ui.input().value).toBe(setup.text);
    }
  });

  it('puts the focus into the text area as the panel opens, before its next frame, but not while the settings are open', async () => {
    const ui = renderPanel({ focusSignal: 0 });
    ui.view.rerender(<OptimizerWindow focusSignal={1} />);
    // A page's first frame can come seconds after its window shows: a key typed meanwhile lands.
    expect(document.activeElement).toBe(ui.input());
    ui.input().blur();
    fireEvent.click(ui.byTitle(zh.settingsTip));
    ui.view.rerender(<OptimizerWindow focusSignal={2} />);
    await settle();
    await new Promise((done) => setTimeout(done, 40));
    expect(ui.settingsOpen()).toBe(true);
    expect(document.activeElement).not.toBe(ui.input());
  });
});

describe('keys', () => {
  it.each([
    ['not pinned: settings, then drawer, then the panel', false, 1],
    ['pinned: settings, then drawer, then nothing', true, 0],
  ])('Escape closes the innermost view first (%s)', async (_name, pinned, closes) => {
    const onClose = vi.fn();
    const ui = renderPanel({ pinned, onClose });
    ui.click('.pemo-role-pill.is-add');
    fireEvent.click(ui.byTitle(zh.settingsTip));
    expect(ui.settingsOpen()).toBe(true);
    ui.press({ key: 'Escape' });
    expect(ui.settingsOpen()).toBe(false);
    expect(ui.drawer()).not.toBeNull();
    ui.press({ key: 'Escape' });
    expect(ui.drawer()).toBeNull();
    expect(onClose).not.toHaveBeenCalled();
    ui.press({ key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(closes);
  });

  it('Ctrl+D and Meta+D toggle the depth, also while the settings are open, and the map is stored', async () => {
    const ui = renderPanel();
    const before = ui.depth();
    fireEvent.click(ui.byTitle(zh.settingsTip));
    const event = ui.press({ key: 'd', ctrlKey: true });
    expect(event).toBe(false); // default action suppressed
    expect(ui.settingsOpen()).toBe(true);
    fireEvent.click(ui.byTitle(zh.settingsTip));
    const after = ui.depth();
    expect(after).not.toBe(before);
    expect(Object.values(JSON.parse(localStorage.getItem('pemo_thinking_depth_map_v1') ?? '{}'))).toContain(after === zh.modeDeepShort ? 'deep' : 'direct');
    ui.press({ key: 'D', metaKey: true });
    expect(ui.depth()).toBe(before);
  });

  it('Ctrl+Enter starts one generation; pressed again while it runs it starts nothing', async () => {
    const ui = renderPanel();
    ui.type('写一个接口文档');
    fireEvent.keyDown(ui.input(), { key: 'Enter', ctrlKey: true });
    fireEvent.keyDown(ui.input(), { key: 'Enter', metaKey: true });
    fireEvent.click(ui.generate());
    expect(requests).toHaveLength(1);
    expect(ui.generate().disabled).toBe(true);
    expect(ui.generate().textContent).toBe(zh.generatingBtn);
    await finishGeneration('done');
    expect(ui.generate().disabled).toBe(false);
    fireEvent.keyDown(ui.input(), { key: 'Enter', ctrlKey: true });
    expect(requests).toHaveLength(2);
  });

  it('Ctrl+Enter during an input method composition starts nothing', () => {
    const ui = renderPanel();
    ui.type('ni');
    fireEvent.compositionStart(ui.input());
    fireEvent.keyDown(ui.input(), { key: 'Enter', ctrlKey: true });
    expect(requests).toHaveLength(0);
    fireEvent.compositionEnd(ui.input());
    fireEvent.keyDown(ui.input(), { key: 'Enter', ctrlKey: true });
    expect(requests).toHaveLength(1);
  });
});

describe('copy', () => {
  it.each([
    ['desktop program, plain click: closes 160 ms later', true, false, false, true],
    ['desktop program, Alt held: stays', true, false, true, false],
    ['desktop program, pinned: stays', true, true, false, false],
    ['plain browser: stays', false, false, false, false],
  ])('%s', async (_name, desktop, pinned, altKey, closes) => {
    if (desktop) installHost();
    else Object.defineProperty(navigator, 'clipboard', { value: { writeText: vi.fn(async () => undefined) }, configurable: true });
    const onAutoCollapseAfterCopy = vi.fn();
    const onPromptCopied = vi.fn();
    const ui = renderPanel({ pinned, onAutoCollapseAfterCopy, onPromptCopied });
    await settle();
    ui.type('写一个接口文档');
    fireEvent.click(ui.generate());
    await finishGeneration('  the finished prompt \n');
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    fireEvent.click(ui.copy(), { altKey });
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(onPromptCopied).toHaveBeenCalledTimes(1);
    expect(ui.copy().textContent).toBe(zh.copiedBtn);
    if (desktop) expect(host!.calls.filter((c) => c.command === 'copy_prompt_to_clipboard').map((c) => c.args)).toEqual([{ text: 'the finished prompt' }]);
    else expect(navigator.clipboard.writeText).toHaveBeenCalledWith('the finished prompt');
    await act(() => vi.advanceTimersByTimeAsync(160));
    expect(onAutoCollapseAfterCopy).toHaveBeenCalledTimes(closes ? 1 : 0);
    expect(ui.copy().textContent).toBe(closes ? zh.copyBtn : zh.copiedBtn);
    await act(() => vi.advanceTimersByTimeAsync(1640));
    expect(ui.copy().textContent).toBe(zh.copyBtn);
    expect(onAutoCollapseAfterCopy).toHaveBeenCalledTimes(closes ? 1 : 0);
  });

  it('a refused copy shows the failure with its message and no copied mark', async () => {
    installHost({ answers: { copy_prompt_to_clipboard: { reject: 'clipboard busy' } } });
    const ui = renderPanel({ onAutoCollapseAfterCopy: vi.fn() });
    await settle();
    ui.type('写一个接口文档');
    fireEvent.click(ui.generate());
    await finishGeneration('prompt');
    fireEvent.click(ui.copy());
    await settle();
    expect(ui.error()).toBe(`${zh.copyFailedHint} (clipboard busy)`);
    expect(ui.copy().textContent).toBe(zh.copyBtn);
  });
});

describe('roles', () => {
  it('in auto mode the badge follows the named role and onThinkingStart is called twice (guessed, then named)', async () => {
    const onThinkingStart = vi.fn();
    const onOptimizeDone = vi.fn();
    const ui = renderPanel({ onThinkingStart, onOptimizeDone });
    ui.type('帮我修复 src/main.rs 里接口的 bug 并补测试');
    const guessedBadge = ui.badge();
    expect(guessedBadge?.startsWith(zh.autoMatchedPrefix)).toBe(true);
    fireEvent.click(ui.generate());
    expect(ui.badge()).toBe(zh.autoMatchingBadge);
    expect(onThinkingStart).toHaveBeenCalledTimes(1);
    const guessed = onThinkingStart.mock.calls[0][0];
    expect(requests[0].params.isAutoRole).toBe(true);
    expect(requests[0].params.role.id).toBe(guessed);
    act(() => requests[0].params.onRoleMatched('visual_director', 'Mock Director'));
    expect(ui.badge()).toBe(`${zh.autoMatchedPrefix}Mock Director`);
    expect(onThinkingStart.mock.calls.map((c) => c[0])).toEqual([guessed, 'visual_director']);
    await finishGeneration('prompt');
    expect(onOptimizeDone).toHaveBeenCalledWith('visual_director');
    expect(ui.badge()).toBe(`${zh.autoMatchedPrefix}Mock Director`);
  });

  it('a failed generation keeps the partial output and sends no completion', async () => {
    const onOptimizeDone = vi.fn();
    const ui = renderPanel({ onOptimizeDone });
    ui.type('写一个接口文档');
    fireEvent.click(ui.generate());
    act(() => requests[0].params.onUpdate('# 角色设定\n部分'));
    await act(async () => requests[0].reject(new Error('模型长时间没有继续输出，已保留目前生成的内容。')));
    expect(ui.error()).toBe('模型长时间没有继续输出，已保留目前生成的内容。');
    expect(ui.view.container.querySelector('.pemo-output-pre')?.textContent).toBe('# 角色设定\n部分');
    expect(onOptimizeDone).not.toHaveBeenCalled();
  });

  it('a custom role deleted while chosen returns the panel to automatic matching', async () => {
    const ui = renderPanel();
    ui.click('.pemo-role-pill.is-add');
    fireEvent.change(ui.drawer()!.querySelector('input')!, { target: { value: '硬件结构工程师' } });
    ui.click('.pemo-drawer-card .pemo-mini-btn.is-primary');
    expect(ui.drawer()).toBeNull();
    expect(ui.badge()).toBe('硬件结构工程师');
    expect(JSON.parse(localStorage.getItem('pemo_custom_personas_v2') ?? '[]')).toHaveLength(1);
    ui.click('.pemo-inline-edit-btn');
    ui.click('.pemo-drawer-card .pemo-mini-btn.is-danger');
    expect(ui.drawer()).toBeNull();
    expect(ui.badge()?.startsWith(zh.autoMatchedPrefix)).toBe(true);
    expect(ui.view.container.querySelector('.pemo-role-pill.is-selected')?.textContent).toBe(zh.autoRoleLabel);
    expect(JSON.parse(localStorage.getItem('pemo_custom_personas_v2') ?? '[]')).toHaveLength(0);
  });
});

describe('key bars', () => {
  it('built-in service without a key: the inline key bar, and generating focuses it', () => {
    storeModelSettings({ ...WITH_KEY, deepseekApiKey: '' });
    const ui = renderPanel();
    const keyField = ui.view.container.querySelector<HTMLInputElement>('.pemo-inline-key-bar input')!;
    expect(keyField).not.toBeNull();
    ui.type('写一个接口文档');
    fireEvent.click(ui.generate());
    expect(ui.error()).toBe(zh.missingDeepseekKeyHint);
    expect(document.activeElement).toBe(keyField);
    expect(ui.settingsOpen()).toBe(false);
    expect(requests).toHaveLength(0);
    fireEvent.change(keyField, { target: { value: 'sk-typed' } });
    expect(ui.view.container.querySelector('.pemo-inline-key-bar')).toBeNull();
    expect(ui.error()).toBeNull();
  });

  it('custom service with a missing field: the bar and generating open the settings on the model tab', () => {
    storeModelSettings({ ...WITH_KEY, providerMode: 'custom', customBaseUrl: 'https://x/v1', customModelName: '', customApiKey: 'k' });
    const ui = renderPanel();
    ui.type('写一个接口文档');
    fireEvent.click(ui.generate());
    expect(ui.settingsTab()).toBe('model');
    expect(requests).toHaveLength(0);
    ui.press({ key: 'Escape' });
    expect(ui.settingsOpen()).toBe(false);
    expect(ui.error()).toBe(zh.missingCustomFieldsHint);
    expect(ui.view.container.querySelector('.pemo-inline-key-bar input')).toBeNull();
    ui.click('.pemo-inline-key-bar.is-custom');
    expect(ui.settingsTab()).toBe('model');
  });
});

describe('the connection test', () => {
  // The back end words the result in the language it was asked in; switching the language after
  // shows the kept result in the new one, in the settings and in the first-run guide alike.
  it.each([
    ['settings', (ui: ReturnType<typeof renderPanel>) => {
      fireEvent.click(ui.byTitle(zh.settingsTip));
      ui.click('.pemo-settings-nav-pill[data-tab="model"]');
    }],
    ['guide', () => act(async () => host!.deliver('pemo://open-onboarding', null))],
  ] as const)('its last result follows the language (%s)', async (_view, open) => {
    installHost({ answers: { test_llm_connection: { resolve: { ok: true, latencyMs: 10, message: '连接正常（10 ms）' } } } });
    const ui = renderPanel();
    await settle();
    await open(ui);
    ui.click('.pemo-text-link');
    await settle();
    const status = () => ui.view.container.querySelector('.pemo-conn-status')?.textContent;
    expect(status()).toBe('连接正常（10 ms）');
    fireEvent.click(ui.byTitle(/切换语言/));
    expect(status()).toBe('Connected (10 ms)');
    fireEvent.click(ui.byTitle(/切换语言/));
    expect(status()).toBe('连接正常（10 ms）');
    expect(host!.calls.filter((c) => c.command === 'test_llm_connection')).toHaveLength(1);
  });
});

describe('an oldest stored key in the desktop program', () => {
  it('stays in browser storage while the back end refuses the save, and goes once a save is accepted', async () => {
    localStorage.clear();
    localStorage.setItem('pemo_model_settings_v1', JSON.stringify({ apiKey: 'sk-old' }));
    const fake = installHost({
      answers: {
        get_user_preferences: { resolve: { existsOnDisk: true, preferences: { clientProfile: { modelSettings: { deepseekApiKey: '' } } } } },
        save_user_preferences: { reject: 'user_preferences.json could not be written' },
      },
    });
    const ui = renderPanel();
    await waitFor(() => expect(fake.calls.some((c) => c.command === 'save_user_preferences')).toBe(true));
    await settle();
    const sent = fake.calls.find((c) => c.command === 'save_user_preferences')!.args.preferences as { clientProfile: { modelSettings: { deepseekApiKey: string } } };
    expect(sent.clientProfile.modelSettings.deepseekApiKey).toBe('sk-old');
    expect(localStorage.getItem('pemo_model_settings_v1')).not.toBeNull();
    expect(JSON.parse(localStorage.getItem('pemo_model_settings_v3')!).deepseekApiKey).toBe('');

    fake.setAnswer('save_user_preferences', { resolve: {} });
    fireEvent.click(ui.byTitle(/切换语言/));
    await settle();
    expect(localStorage.getItem('pemo_model_settings_v1')).toBeNull();
  });
});
