// @vitest-environment jsdom
// The optimizer window's frame, settings hub and companion card driven over the fake IPC as a
// user would, then every command they sent replayed, as recorded, through the real back end (the
// harness): each must be accepted with the keys the page used. Needs PEMO_HARNESS (the harness
// executable); ctest provides it, a plain `vitest run` skips it.
import { act, cleanup, fireEvent, render, within } from '@testing-library/react';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { OptimizerWindowShell } from '../../src/OptimizerWindowShell';
import { installFakeIpc, type FakeIpcCall } from '../../src/testing/fakeIpc';
import { UiDictionary } from '../../src/i18n';
import { startCommandReplay, type CommandReplay } from './commandReplay';

const harnessPath = process.env.PEMO_HARNESS;
const en = UiDictionary.en;
const settle = () => act(() => new Promise((done) => setTimeout(done, 0)));

class TestPointerEvent extends MouseEvent {
  readonly pointerId: number;
  constructor(type: string, init: PointerEventInit = {}) {
    super(type, init);
    this.pointerId = init.pointerId ?? 0;
  }
}

// Drives the window the way a user would and returns the commands it sent (framework calls left out).
async function recordWindowCommands(): Promise<FakeIpcCall[]> {
  localStorage.setItem('pemo_locale_v1', 'en');
  Object.assign(window, { PointerEvent: TestPointerEvent });
  // jsdom lays nothing out: the panel reports a content height so that the window fits to it.
  const layout = HTMLElement.prototype.getBoundingClientRect;
  HTMLElement.prototype.getBoundingClientRect = function (this: HTMLElement) {
    return this.classList.contains('pemo-glass-panel') ? ({ height: 320, width: 394, top: 0, left: 0, bottom: 320, right: 394, x: 0, y: 0 } as DOMRect) : layout.call(this);
  };
  const fake = installFakeIpc(window as unknown as Record<string, unknown>, {
    label: 'optimizer',
    answers: {
      'plugin:window|outer_position': { resolve: { x: 100, y: 100 } },
      get_companion_enabled: { resolve: true },
      read_companion_snapshot: { resolve: { stamp: 'r', companionJson: null, customOverlay: null, packs: [], legacyOverride: null } },
    },
  });
  const view = render(<OptimizerWindowShell />);
  await settle();
  const ui = within(view.container);
  const click = (element: Element) => fireEvent.click(element);
  const button = (text: string) => ui.getByText(text, { selector: 'button' });

  await act(async () => fake.deliver('pemo://optimizer-opened', { visible: true, pointerSide: 'left', x: 0, y: 0 }));
  const grip = view.container.querySelector('.pemo-resize-zone.is-se')!;
  fireEvent.pointerDown(grip, { button: 0, pointerId: 1, screenX: 10, screenY: 10 });
  fireEvent.pointerUp(grip, { pointerId: 1, screenX: 40, screenY: 30 });
  click(ui.getByTitle(en.pinTip));
  await settle();

  click(ui.getByTitle(en.settingsTip));
  await settle();
  click(view.container.querySelector('.pemo-tone-card[data-mode="music_box"]')!);
  await settle();
  click(view.container.querySelector('.pemo-song-row[data-piece="turkish_march"]')!);
  click(view.container.querySelector(`.pemo-settings-nav-pill[data-tab="system"]`)!);
  await settle();
  click(within(ui.getByText(en.perchToggleLabel).closest('label')!).getByRole('switch'));
  click(button(en.perchAxGrantBtn));
  if ((button(en.agentBridgeTestBtn) as HTMLButtonElement).disabled) {
    click(within(ui.getByText(en.agentBridgeToggleLabel).closest('label')!).getByRole('switch'));
    await settle();
  }
  click(button(en.agentBridgeTestBtn));
  click(button(en.agentBridgeCopyHookBtn));
  const [magicField, panelField] = view.container.querySelectorAll<HTMLInputElement>('.pemo-shortcut-row input');
  fireEvent.change(magicField, { target: { value: 'Ctrl+Alt+E' } });
  fireEvent.keyDown(magicField, { key: 'Enter' });
  fireEvent.change(panelField, { target: { value: 'Alt+S' } });
  fireEvent.keyDown(panelField, { key: 'Enter' });
  click(button(en.updaterChannelBeta));
  click(view.container.querySelector('.pemo-settings-footer-link')!);
  await settle();
  click(view.container.querySelector(`.pemo-settings-nav-pill[data-tab="pet"]`)!);
  await settle();
  await settle();
  click(view.container.querySelector(`input[aria-label="${en.companionToggle}"]`)!);
  click(view.container.querySelector('[data-persona="sharp_reviewer"]')!);
  await settle();
  click(ui.getByTitle(en.closeTip));
  await settle();
  cleanup();
  return fake.calls.filter((c) => !c.command.startsWith('plugin:'));
}

describe.skipIf(!harnessPath)('the window, hub and companion card commands replayed through the back end', () => {
  let backEnd: CommandReplay;

  beforeAll(async () => {
    await import('../../src/host/core');
    await import('../../src/host/event');
    backEnd = startCommandReplay(harnessPath!, 'pemo-hub-replay-');
  });

  afterAll(async () => {
    if (backEnd) await backEnd.stop();
  });

  it('accepts every recorded command with its keys', async () => {
    const calls = await recordWindowCommands();
    const sent = new Set(calls.map((c) => c.command));
    for (const command of [
      'get_user_preferences', 'save_user_preferences', 'fit_optimizer_height', 'resize_optimizer_from_grip', 'set_pinned_state',
      'preview_typing_tone_mode', 'set_auto_perch_enabled', 'request_accessibility_permission', 'get_perch_settings',
      'trigger_agent_status_demo', 'copy_prompt_to_clipboard', 'update_magic_shortcut', 'update_global_shortcut',
      'get_global_shortcut_status', 'get_magic_shortcut_status', 'set_release_channel', 'check_app_update', 'get_app_update_config',
      'companion_config_path', 'set_companion_enabled', 'save_companion_overlay', 'dismiss_optimizer_and_restore_focus',
    ]) expect(sent, command).toContain(command);
    const refused = await backEnd.refusals(calls);
    expect(refused).toEqual([]);
  });
});
