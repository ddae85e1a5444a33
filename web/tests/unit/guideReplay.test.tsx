// @vitest-environment jsdom
// The first-run guide, the update card and the pack manager driven over the fake IPC as a user
// would, then every command they sent replayed, as recorded, through the real back end (the
// harness): each must be accepted with the keys the page used. Needs PEMO_HARNESS (the harness
// executable); ctest provides it, a plain `vitest run` skips it.
import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { PackManager } from '../../src/PackManager';
import { OptimizerWindow } from '../../src/OptimizerWindow';
import { installFakeIpc, type FakeIpcCall } from '../../src/testing/fakeIpc';
import { assembleCompanionConfig, defaultCompanionOverlay } from '../../src/companionData';
import { UiDictionary } from '../../src/i18n';
import { startCommandReplay, type CommandReplay } from './commandReplay';

const harnessPath = process.env.PEMO_HARNESS;
const en = UiDictionary.en;
const settle = () => act(() => new Promise((done) => setTimeout(done, 0)));

// An offer as the back end writes it (the page hands the whole record back to install it).
const OFFER = {
  version: '9.9.9',
  currentVersion: '2.1.7',
  notes: 'Faster start-up.',
  pubDate: '2026-12-01T00:00:00Z',
  downloadUrl: 'https://127.0.0.1:9/pemo-9.9.9.deb',
  fallbackUrls: [],
  signature: 'untrusted comment: signature\nRUQ=',
  mandatory: false,
  minSupportedVersion: null,
  isRollback: false,
  channel: 'stable',
  endpointUsed: 'https://127.0.0.1:9/latest.json',
  fallbackBrowserUrl: 'https://127.0.0.1:9/releases',
};

const PACK = JSON.stringify({ format: 'pemopack-v1', id: 'pack.replay_lines', name: { 'zh-CN': '回放', en: 'Replay' }, dialogue: [] });

function pickedFile(text: string, name: string) {
  return Object.assign(new File([text], name, { type: 'application/json' }), { text: async () => text });
}

// Drives the guide, the update card and the pack manager; returns the commands they sent.
async function recordCommands(): Promise<FakeIpcCall[]> {
  localStorage.setItem('pemo_locale_v1', 'en');
  const fake = installFakeIpc(window as unknown as Record<string, unknown>, {
    label: 'optimizer',
    answers: {
      get_user_preferences: { resolve: { existsOnDisk: true, preferences: { onboarding: { status: 'pending' } } } },
      check_app_update: { resolve: { available: true, update: OFFER, errorMessage: null } },
      download_and_install_update: { resolve: { ok: false, requiresManualDownload: true, fallbackBrowserUrl: OFFER.fallbackBrowserUrl, message: 'x' } },
    },
  });
  const panel = render(<OptimizerWindow />);
  await settle();
  const click = (selector: string) => fireEvent.click(panel.container.querySelector(selector)!);
  click('.pemo-onboarding-skip');
  await settle();
  await act(async () => fake.deliver('pemo://update-available', { available: true, update: OFFER }));
  click('.pemo-update-install');
  await settle();
  click('.pemo-update-manual');
  click(`button[title="${en.settingsTip}"]`);
  click('.pemo-settings-footer-link');
  await settle();
  cleanup();

  const snapshot = { stamp: 's', customOverlay: null, legacyOverride: null, configDir: '/c', externalPacks: [{ filename: 'pack.replay_lines.pemopack.json', content: PACK }] };
  const bundle = assembleCompanionConfig({ rawOverlayJson: JSON.stringify({ ...defaultCompanionOverlay(), activePackIds: ['pack.replay_lines'] }), snapshot });
  const manager = render(<PackManager bundle={bundle} locale="en" t={en} onBack={() => undefined} />);
  const find = (selector: string) => manager.container.querySelector(selector)!;
  fireEvent.change(find('.pemo-line-input'), { target: { value: 'A line of my own' } });
  fireEvent.click(find('.pemo-line-add'));
  fireEvent.change(find('input[type="file"]'), { target: { files: [pickedFile(PACK, 'replay.json')] } });
  await settle();
  fireEvent.click(find('[data-pack-id="pack.replay_lines"] .pemo-pack-remove'));
  fireEvent.click(find('.pemo-pack-reset'));
  await settle();
  cleanup();
  return fake.calls.filter((c) => !c.command.startsWith('plugin:'));
}

describe.skipIf(!harnessPath)('the guide, update card and pack manager commands replayed through the back end', () => {
  let backEnd: CommandReplay;

  beforeAll(async () => {
    await import('../../src/host/core');
    await import('../../src/host/event');
    backEnd = startCommandReplay(harnessPath!, 'pemo-guide-replay-');
  });

  afterAll(async () => {
    if (backEnd) await backEnd.stop();
  });

  it('accepts every recorded command with its keys', async () => {
    const calls = await recordCommands();
    const sent = new Set(calls.map((c) => c.command));
    for (const command of [
      'set_onboarding_status', 'download_and_install_update', 'open_external_update_url', 'check_app_update',
      'save_companion_overlay', 'import_companion_pack', 'delete_companion_pack', 'reset_companion_overlay',
    ]) expect(sent, command).toContain(command);
    expect(await backEnd.refusals(calls)).toEqual([]);
  });
});
