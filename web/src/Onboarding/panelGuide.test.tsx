// @vitest-environment jsdom
// The first-run guide inside the optimizer panel: who opens and closes it, what the header says,
// and that the stored state reaches the panel's later preference saves. The desktop host is the
// fake IPC object.
import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { installFakeIpc, type FakeIpcControl, type FakeIpcOptions } from '../testing/fakeIpc';
import { removeWindowHost } from '../testing/fakeHost';
import { OptimizerWindow } from '../OptimizerWindow';
import { PREFERENCES_MIRROR_KEY } from '../userPreferences';
import { UiDictionary } from '../i18n';

const zh = UiDictionary['zh-CN'];

let host: FakeIpcControl | null = null;
function installHost(options: FakeIpcOptions = {}) {
  host = installFakeIpc(window as unknown as Record<string, unknown>, { label: 'optimizer', ...options });
  return host;
}

const settle = () => act(() => new Promise((done) => setTimeout(done, 0)));

function renderPanel() {
  const view = render(<OptimizerWindow />);
  const find = <T extends Element>(selector: string) => view.container.querySelector<T>(selector);
  return {
    view,
    title: () => find('.pemo-header h1')?.textContent?.trim() ?? null,
    guide: () => find('.pemo-onboarding-shell') !== null,
    step: () => find('[data-step]')?.getAttribute('data-step') ?? null,
    settingsOpen: () => find('.pemo-glass-panel')!.classList.contains('is-settings-mode'),
    activeTab: () => find('.pemo-settings-nav-pill.is-active')?.getAttribute('data-tab') ?? null,
    click: (selector: string) => fireEvent.click(find(selector)!),
    byText: (text: string) => view.getByText(text),
    text: (selector: string) => find(selector)?.textContent ?? '',
  };
}

beforeAll(async () => {
  await import('../host/core');
  await import('../host/event');
});

beforeEach(() => localStorage.clear());

afterEach(() => {
  cleanup();
  removeWindowHost();
  host = null;
});

const PENDING = { existsOnDisk: true, preferences: { onboarding: { status: 'pending' } } };

describe('the guide in the panel', () => {
  it('opens after a pending load without a key, with its own title; the hub and the guide never show together', async () => {
    installHost({ answers: { get_user_preferences: { resolve: PENDING } } });
    const ui = renderPanel();
    await settle();
    expect(ui.guide()).toBe(true);
    expect(ui.title()).toBe(zh.onboardingTitle);
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(ui.guide()).toBe(true);
    ui.click(`button[title="${zh.settingsTip}"]`);
    expect([ui.settingsOpen(), ui.guide()]).toEqual([true, false]);
    ui.click(`button[title="${zh.settingsTip}"]`);
    expect([ui.settingsOpen(), ui.guide(), ui.step()]).toEqual([false, true, '1']);
  });

  it('pemo://open-onboarding closes the hub and opens the guide; the companion settings request closes the guide', async () => {
    installHost({ answers: { get_user_preferences: { resolve: { existsOnDisk: true, preferences: { onboarding: { status: 'completed' } } } } } });
    const ui = renderPanel();
    await settle();
    expect(ui.guide()).toBe(false);
    ui.click(`button[title="${zh.settingsTip}"]`);
    await act(async () => host!.deliver('pemo://open-onboarding', null));
    expect([ui.settingsOpen(), ui.guide(), ui.title()]).toEqual([false, true, zh.onboardingTitle]);
    await act(async () => host!.deliver('pemo://open-companion-settings', null));
    expect([ui.settingsOpen(), ui.guide(), ui.activeTab()]).toEqual([true, false, 'pet']);
    ui.click(`button[title="${zh.settingsTip}"]`);
    expect(ui.guide()).toBe(false);
  });

  it('"Re-open Guide" closes the hub and starts at step 1; skipping stores the answer, which later saves carry', async () => {
    installHost({
      answers: {
        get_user_preferences: { resolve: { existsOnDisk: true, preferences: { onboarding: { status: 'completed' } } } },
        set_onboarding_status: { resolve: { status: 'skipped', completedVersion: '2.1.7', updatedAtMs: 77 } },
      },
    });
    const ui = renderPanel();
    await settle();
    ui.click(`button[title="${zh.settingsTip}"]`);
    fireEvent.click(ui.byText(zh.onboardingReopenBtn));
    expect([ui.settingsOpen(), ui.guide(), ui.step()]).toEqual([false, true, '1']);
    ui.click('.pemo-onboarding-next-btn');
    ui.click('.pemo-onboarding-skip');
    await settle();
    expect(ui.guide()).toBe(false);
    expect(host!.calls.filter((c) => c.command === 'set_onboarding_status').map((c) => c.args)).toEqual([{ status: 'skipped' }]);
    ui.click('.pemo-triage-mode-chip');
    await settle();
    const saves = host!.calls.filter((c) => c.command === 'save_user_preferences');
    expect((saves.at(-1)!.args.preferences as { onboarding: unknown }).onboarding).toEqual({ status: 'skipped', completedVersion: '2.1.7', updatedAtMs: 77 });
  });

  it('the tip names the panel shortcut the back end reports', async () => {
    installHost({ answers: { get_user_preferences: { resolve: PENDING }, get_global_shortcut_status: { resolve: { shortcut: 'Ctrl+Alt+P', registered: true, error: null } } } });
    const ui = renderPanel();
    await settle();
    ui.click('.pemo-onboarding-dot:nth-child(3)');
    expect(ui.text('.pemo-onboarding-tip-box')).toContain('Ctrl + Alt + P 随时唤出面板');
  });

  it('in a plain browser a first start opens the guide and skipping writes the page value to the mirror', async () => {
    const ui = renderPanel();
    await settle();
    expect(ui.guide()).toBe(true);
    ui.click('.pemo-onboarding-skip');
    await settle();
    expect(JSON.parse(localStorage.getItem(PREFERENCES_MIRROR_KEY)!).onboarding).toMatchObject({ status: 'skipped', completedVersion: '1.8.0' });
    expect(ui.title()).toBe(zh.panelTitle);
  });
});
