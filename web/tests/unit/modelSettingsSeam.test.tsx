// @vitest-environment jsdom
// The pages' side of the model-settings seam, read by the back end: a custom model set up in the
// settings as a user does (a built-in key typed first, then the custom mode, model, address and
// key), the preferences record the page saves replayed as it was sent through the real back end
// (the harness with its loopback model service), where an in-place cast must reach that address
// with that model and key. A member the page renames and the back end does not read fails here.
// Needs PEMO_HARNESS (the harness executable); ctest provides it, a plain `vitest run` skips it.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { act, cleanup, fireEvent, render, within } from '@testing-library/react';
import { expect, it } from 'vitest';
import { OptimizerWindowShell } from '../../src/OptimizerWindowShell';
import { installFakeIpc } from '../../src/testing/fakeIpc';
import { UiDictionary } from '../../src/i18n';
import { stopHarness } from './harnessProcess';

const harnessPath = process.env.PEMO_HARNESS;
const en = UiDictionary.en;
const settle = () => act(() => new Promise((done) => setTimeout(done, 0)));

// The record of the page's last save, after the settings were filled in as a user fills them.
async function savedBySettingsPage(): Promise<unknown> {
  localStorage.setItem('pemo_locale_v1', 'en');
  const fake = installFakeIpc(window as unknown as Record<string, unknown>, { label: 'optimizer' });
  const view = render(<OptimizerWindowShell />);
  await settle();
  const ui = within(view.container);
  fireEvent.click(ui.getByTitle(en.settingsTip));
  await settle();
  fireEvent.click(view.container.querySelector('.pemo-settings-nav-pill[data-tab="model"]')!);
  await settle();
  const type = (label: string, value: string) => fireEvent.change(ui.getByText(label).closest('label')!.querySelector('input')!, { target: { value } });
  type('API Key (deepseek-flash)', 'sk-builtin-beside');
  fireEvent.click(ui.getByText(en.modeCustomLabel, { selector: 'button' }));
  await settle();
  type(en.modelNameLabel, 'my-custom-model');
  type(en.apiBaseUrlLabel, '<chat>/v1');
  type('API Key', 'sk-custom-key');
  await settle();
  cleanup();
  const saves = fake.calls.filter((c) => c.command === 'save_user_preferences');
  return saves.at(-1)?.args.preferences;
}

// One line in, its one answer out (events in between are skipped).
function startHarness(path: string, dataDir: string) {
  const harness = spawn(path, ['--data-dir', dataDir, '--bridge-port', '0', '--autostart', '--chat-mock']);
  const waiting: Array<(line: Record<string, unknown>) => void> = [];
  createInterface({ input: harness.stdout }).on('line', (text) => {
    const line = JSON.parse(text) as Record<string, unknown>;
    if (line.event === undefined) waiting.shift()?.(line);
  });
  const send = (line: unknown) =>
    new Promise<Record<string, unknown>>((resolve) => {
      waiting.push(resolve);
      harness.stdin.write(`${JSON.stringify(line)}\n`);
    });
  return { harness, send };
}

it.skipIf(!harnessPath)('the custom model the settings page saves is the one an in-place cast calls', async () => {
  await import('../../src/host/core');
  await import('../../src/host/event');
  const preferences = await savedBySettingsPage();
  expect(JSON.stringify(preferences)).toContain('my-custom-model');
  const dataDir = mkdtempSync(join(tmpdir(), 'pemo-model-seam-'));
  const { harness, send } = startHarness(harnessPath!, dataDir);
  try {
    expect(await send({ invoke: 'save_user_preferences', args: { preferences } })).toHaveProperty('result');
    await send({ desktop: { foreground: { pid: 4242, name: 'notes' } } });
    await send({ desktop: { focused_element: { kind: 'edit', text: 'tell the team friday release is on track' } } });
    await send({ desktop: { chat_reply: { pieces: ['Announce that the Friday release is on track.'] } } });
    // The first press asks for consent, the second grants it and casts.
    for (let press = 0; press < 2; press++) {
      await send({ desktop: { shortcut: { text: 'Alt+E', state: 'pressed' } } });
      await send({ desktop: { settle: true } });
    }
    const asked = await send({ desktop: { chat_requests: 1 } });
    expect(asked.requests).toEqual([expect.objectContaining({ path: '/v1/chat/completions', model: 'my-custom-model', key: 'sk-custom-key' })]);
  } finally {
    await stopHarness(harness);
    rmSync(dataDir, { recursive: true, force: true });
  }
}, 60_000);
