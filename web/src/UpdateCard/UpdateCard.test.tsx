// @vitest-environment jsdom
// The update card with the panel's update state, as a user meets it: announcements, dismissal,
// the manual check, installation with progress and the manual download, in the desktop program
// (the fake IPC object) and in a plain browser.
import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeIpc, type FakeIpcControl, type FakeIpcOptions } from '../testing/fakeIpc';
import { removeWindowHost } from '../testing/fakeHost';
import { useState } from 'react';
import { downloadAndInstallUpdate, openExternalUpdateUrl } from '../host/commands';
import { UiDictionary } from '../i18n';
import { type Locale, type UpdateInstallResult } from '../host';
import { checkMessageText, DISMISSED_UPDATE_KEY, UpdateCard, useUpdateState } from './index';

const en = UiDictionary.en;
const offer = (version: string, extra: object = {}) => ({
  version,
  notes: `What is new in ${version}`,
  mandatory: false,
  fallbackBrowserUrl: 'https://example.org/releases',
  downloadUrl: `https://example.org/pemo-${version}.deb`,
  signature: 'untrusted comment: sig',
  ...extra,
});

function Harness({ locale = 'en' as Locale }) {
  const u = useUpdateState();
  const t = UiDictionary[locale];
  return (
    <div>
      <button type="button" className="check" disabled={u.checkRunning} onClick={() => void u.runManualCheck()}>
        check
      </button>
      <output className="version">{u.appVersion}</output>
      <output className="message">{u.checkMessage ? checkMessageText(u.checkMessage, t) : ''}</output>
      {u.pendingUpdate && (
        <UpdateCard
          t={t}
          locale={locale}
          update={u.pendingUpdate}
          isInstalling={u.installing}
          progress={u.progress}
          installResult={u.installResult}
          onInstall={() => void u.install()}
          onDismissOptional={u.dismiss}
          onOpenManualDownload={u.openManualDownload}
        />
      )}
    </div>
  );
}

let host: FakeIpcControl | null = null;
let installAnswer: { resolve: (v: unknown) => void; reject: (r: unknown) => void } | null = null;

// The fake host, with the installation request held open until the test answers it.
function installHost(options: FakeIpcOptions = {}) {
  host = installFakeIpc(window as unknown as Record<string, unknown>, { label: 'optimizer', ...options });
  const ipc = (window as unknown as { __PEMO_IPC__: { invoke: (c: string, a?: object) => Promise<unknown> } }).__PEMO_IPC__;
  const invoke = ipc.invoke.bind(ipc);
  ipc.invoke = (command, args) => {
    const answer = invoke(command, args);
    if (command !== 'download_and_install_update') return answer;
    return new Promise((resolve, reject) => {
      installAnswer = { resolve, reject };
    });
  };
  return host;
}

const settle = () => act(() => new Promise((done) => setTimeout(done, 0)));

function renderCard(locale: Locale = 'en') {
  const view = render(<Harness locale={locale} />);
  const find = <T extends Element>(selector: string) => view.container.querySelector<T>(selector);
  return {
    view,
    card: () => find('.pemo-update-banner'),
    title: () => find('.pemo-update-title-wrap')?.textContent ?? null,
    close: () => find<HTMLButtonElement>('.pemo-update-close'),
    later: () => find<HTMLButtonElement>('.pemo-update-later'),
    install: () => find<HTMLButtonElement>('.pemo-update-install'),
    manual: () => find<HTMLButtonElement>('.pemo-update-manual'),
    bar: () => find<HTMLElement>('.pemo-update-progress-bar')?.style.width ?? null,
    progressText: () => find('.pemo-update-progress-text')?.textContent ?? null,
    status: () => find('.pemo-conn-status'),
    message: () => find('.message')!.textContent,
    version: () => find('.version')!.textContent,
    check: async () => {
      fireEvent.click(find('.check')!);
      await settle();
    },
  };
}

async function announce(payload: unknown) {
  await act(async () => host!.deliver('pemo://update-available', payload));
}

async function progress(payload: unknown) {
  await act(async () => host!.deliver('pemo://update-progress', payload));
}

const commands = () => host!.calls.filter((c) => !c.command.startsWith('plugin:'));

beforeAll(async () => {
  await import('../host/core');
  await import('../host/event');
});

beforeEach(() => {
  localStorage.clear();
  installAnswer = null;
});

afterEach(() => {
  cleanup();
  removeWindowHost();
  host = null;
});

describe('in the desktop program', () => {
  it('shows the back end version and listens to both update events', async () => {
    installHost({ answers: { get_app_update_config: { resolve: { currentVersion: ' V2.3.0 ' } } } });
    const ui = renderCard();
    await settle();
    expect(ui.version()).toBe('2.3.0');
    expect(commands()).toEqual([{ command: 'get_app_update_config', args: {} }]);
    expect(host!.listenerCount()).toBe(2);
    ui.view.unmount();
    expect(host!.listenerCount()).toBe(0);
  });

  it('after dismissing 2.2.0: its announcement shows nothing, 2.2.1 shows the card, a manual check shows 2.2.0 again', async () => {
    installHost();
    const ui = renderCard();
    await settle();
    await announce({ available: true, update: offer('2.2.0') });
    expect(ui.title()).toBe('Update v2.2.0 Available');
    fireEvent.click(ui.close()!);
    expect(ui.card()).toBeNull();
    expect(localStorage.getItem(DISMISSED_UPDATE_KEY)).toBe('2.2.0');

    await announce({ available: true, update: offer('2.2.0') });
    expect(ui.card()).toBeNull();
    await announce({ available: true, update: offer('2.2.1') });
    expect(ui.title()).toBe('Update v2.2.1 Available');
    fireEvent.click(ui.later()!);
    expect(localStorage.getItem(DISMISSED_UPDATE_KEY)).toBe('2.2.1');

    localStorage.setItem(DISMISSED_UPDATE_KEY, '2.2.0');
    host!.setAnswer('check_app_update', { resolve: { available: true, update: offer('2.2.0'), errorMessage: null } });
    await ui.check();
    expect(ui.title()).toBe('Update v2.2.0 Available');
    expect(commands().at(-1)).toEqual({ command: 'check_app_update', args: { silent: false } });
  });

  it('a mandatory update has no close button and no "Remind Later", even when its version was dismissed before', async () => {
    installHost();
    localStorage.setItem(DISMISSED_UPDATE_KEY, '3.0.0');
    const ui = renderCard();
    await settle();
    await announce({ available: true, update: offer('3.0.0', { mandatory: true }) });
    expect(ui.card()!.classList.contains('is-mandatory')).toBe(true);
    expect(ui.card()!.getAttribute('role')).toBe('alertdialog');
    expect(ui.title()).toBe('Update v3.0.0 AvailableRequired');
    expect(ui.close()).toBeNull();
    expect(ui.later()).toBeNull();
    expect(ui.install()).not.toBeNull();
  });

  it('installs with progress: the whole offer goes back, the bar and text follow the events, success hides the buttons', async () => {
    installHost();
    const ui = renderCard();
    await settle();
    const announced = offer('2.2.0');
    await announce({ available: true, update: announced });
    fireEvent.click(ui.install()!);
    await settle();
    expect(commands().at(-1)).toEqual({ command: 'download_and_install_update', args: { update: announced } });
    expect(ui.install()!.disabled).toBe(true);
    expect(ui.install()!.textContent).toBe('Verifying & Installing…');
    expect(ui.close()).toBeNull();
    expect(ui.later()).toBeNull();
    expect([ui.bar(), ui.progressText()]).toEqual(['35%', 'Preparing…']);

    await progress({ phase: 'downloading', percent: 2, downloadedBytes: 1, totalBytes: 50 });
    expect([ui.bar(), ui.progressText()]).toEqual(['4%', 'Downloading 2%…']);
    await progress({ phase: 'verifying' });
    expect([ui.bar(), ui.progressText()]).toEqual(['35%', 'Verifying Ed25519 signature…']);
    await progress({ phase: 'done', percent: 100 });
    expect([ui.bar(), ui.progressText()]).toEqual(['100%', 'Update installed! Restart to apply.']);

    await act(async () => installAnswer!.resolve({ ok: true, requiresManualDownload: false, fallbackBrowserUrl: null, message: 'Installer started' }));
    expect(ui.status()!.className).toBe('pemo-conn-status is-ok');
    expect(ui.status()!.textContent).toBe('Installer started');
    expect(ui.install()).toBeNull();
    expect(ui.later()).toBeNull();
    expect(ui.manual()).toBeNull();
  });

  it('a failed request leaves no result and the install button usable; a refusal in the answer shows red', async () => {
    installHost();
    const ui = renderCard();
    await settle();
    await announce({ available: true, update: offer('2.2.0') });
    fireEvent.click(ui.install()!);
    await settle();
    await act(async () => installAnswer!.reject('network down'));
    expect(ui.status()).toBeNull();
    expect(ui.install()!.disabled).toBe(false);
    expect(ui.install()!.textContent).toBe('Download & Install');

    fireEvent.click(ui.install()!);
    await settle();
    await act(async () => installAnswer!.resolve({ ok: false, requiresManualDownload: false, message: 'signature mismatch', errorCode: 'E_SIG' }));
    expect(ui.status()!.className).toBe('pemo-conn-status is-err');
    expect(ui.status()!.textContent).toBe('signature mismatch');
    expect(ui.install()).not.toBeNull();
  });

  it('a manual download replaces the install button and asks the back end to open the address', async () => {
    installHost();
    const ui = renderCard();
    await settle();
    await announce({ available: true, update: offer('2.2.0') });
    fireEvent.click(ui.install()!);
    await settle();
    await act(async () =>
      installAnswer!.resolve({ ok: false, requiresManualDownload: true, fallbackBrowserUrl: 'https://example.org/dl', message: 'cannot write the program folder' }),
    );
    expect(ui.install()).toBeNull();
    fireEvent.click(ui.manual()!);
    await settle();
    expect(commands().at(-1)).toEqual({ command: 'open_external_update_url', args: { url: 'https://example.org/dl' } });
  });

  it.each([
    ['a failure never claims the latest version', { reject: 'offline' }, en.updaterCheckFailedText],
    ['no answer never claims the latest version', { resolve: null }, en.updaterCheckFailedText],
    ['an error text shows unchanged', { resolve: { available: false, update: null, errorMessage: 'all endpoints failed: 503' } }, 'all endpoints failed: 503'],
    ['a real answer without an update is up to date', { resolve: { available: false, update: null, errorMessage: null } }, 'You are on the latest version'],
  ])('manual check: %s', async (_name, answer, text) => {
    installHost({ answers: { check_app_update: answer as never } });
    const ui = renderCard();
    await settle();
    await ui.check();
    expect(ui.message()).toBe(text);
    expect(ui.card()).toBeNull();
  });
});

describe('in a plain browser', () => {
  it('a manual check says updates come with the desktop app and calls nothing', async () => {
    const ui = renderCard('zh-CN');
    await settle();
    await ui.check();
    expect(ui.message()).toBe(UiDictionary['zh-CN'].updaterBrowserOnlyText);
    expect(ui.version()).toBe('2.1.7');
  });
});

describe('the card alone', () => {
  // A plain browser never hears an announcement, so the card is given its offer and the
  // browser's install and open functions directly.
  function Offer({ url }: { url: string }) {
    const [result, setResult] = useState<UpdateInstallResult | null>(null);
    const update = offer('2.2.0', { fallbackBrowserUrl: url });
    return (
      <UpdateCard
        t={en}
        locale="en"
        update={update}
        isInstalling={false}
        progress={null}
        installResult={result}
        onInstall={() => void downloadAndInstallUpdate(update).then(setResult)}
        onDismissOptional={() => undefined}
        onOpenManualDownload={() => openExternalUpdateUrl(result!.fallbackBrowserUrl!)}
      />
    );
  }

  it.each([
    ['https://example.org/releases', [['https://example.org/releases', '_blank', 'noopener,noreferrer']]],
    ['javascript:alert(1)', []],
    ['http://example.org/releases', []],
  ])('in a plain browser installing answers with the preview text and %s opens %j', async (url, opened) => {
    const open = vi.spyOn(window, 'open').mockImplementation(() => null);
    const view = render(<Offer url={url} />);
    fireEvent.click(view.container.querySelector('.pemo-update-install')!);
    await settle();
    expect(view.container.querySelector('.pemo-conn-status')!.textContent).toBe('Preview mode cannot replace native app bundles.');
    fireEvent.click(view.container.querySelector('.pemo-update-manual')!);
    expect(open.mock.calls).toEqual(opened);
    open.mockRestore();
  });
});
