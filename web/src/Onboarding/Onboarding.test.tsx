// @vitest-environment jsdom
// The first-run guide with its open rules and end states, as the panel wires it: in the desktop
// program (the fake IPC object) and in a plain browser (the preferences mirror).
import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { useEffect, useState } from 'react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeIpc, type FakeIpcControl, type FakeIpcOptions } from '../testing/fakeIpc';
import { removeWindowHost } from '../testing/fakeHost';
import { DEFAULT_MODEL_SETTINGS } from '../shared/modelSettings';
import {
  normaliseUserPreferences,
  PREFERENCES_MIRROR_KEY,
  type AudioSettings,
  type StoredUserPreferences,
} from '../userPreferences';
import { UiDictionary } from '../i18n';
import { type Locale, type PerchStatus } from '../host';
import { OnboardingView, spacedShortcut, useOnboarding } from './index';

const PERCH: PerchStatus = { autoPerchEnabled: true, accessibilityTrusted: false, currentlyPerched: false, targetApp: null, targetSource: null };

interface GuideProps {
  loaded: StoredUserPreferences;
  locale?: Locale;
  shortcut?: string;
  perch?: PerchStatus;
  onAudio?: (part: Partial<AudioSettings>) => void;
  onOpenRequested?: () => void;
  pageKey?: string;
}

// The panel's side: the preferences copy, the start rule, the view while open, the hub's reopen button.
function Guide({ loaded, locale = 'en', shortcut = 'Alt+S', perch = PERCH, onAudio, onOpenRequested = () => undefined, pageKey = '' }: GuideProps) {
  const [prefs, setPrefs] = useState(loaded);
  const guide = useOnboarding({
    getPreferences: () => prefs,
    adoptOnboarding: (state) => setPrefs((p) => ({ ...p, onboarding: state })),
    onOpenRequested,
  });
  useEffect(() => guide.openAtStart(loaded, { modelSettings: { ...DEFAULT_MODEL_SETTINGS, deepseekApiKey: pageKey } }), []); // eslint-disable-line react-hooks/exhaustive-deps
  const t = UiDictionary[locale];
  return (
    <div>
      <button type="button" className="reopen" onClick={guide.openGuide}>
        reopen
      </button>
      <output className="stored">{JSON.stringify(prefs.onboarding)}</output>
      {guide.onboardingOpen && (
        <OnboardingView
          t={t}
          settings={DEFAULT_MODEL_SETTINGS}
          audio={prefs.audio}
          perchStatus={perch}
          isTestingConn={false}
          connTestResult={null}
          panelShortcut={shortcut}
          onUpdateModelSettings={() => undefined}
          onTestConnection={() => undefined}
          onUpdateAudio={(part) => {
            onAudio?.(part);
            setPrefs((p) => ({ ...p, audio: { ...p.audio, ...part } }));
          }}
          onSelectToneMode={(mode) => setPrefs((p) => ({ ...p, audio: { ...p.audio, typingToneMode: mode } }))}
          onToggleAutoPerch={() => undefined}
          onGrantAccessibility={() => undefined}
          onSkip={() => void guide.finish('skipped')}
          onComplete={() => void guide.finish('completed')}
        />
      )}
    </div>
  );
}

const pending = (extra: object = {}) => normaliseUserPreferences({ onboarding: { status: 'pending' }, ...extra });
const withKey = (extra: object = {}) => pending({ clientProfile: { modelSettings: { deepseekApiKey: ' sk-1 ' } }, ...extra });

function renderGuide(props: GuideProps) {
  const view = render(<Guide {...props} />);
  const find = <T extends Element>(selector: string) => view.container.querySelector<T>(selector);
  return {
    view,
    open: () => find('.pemo-onboarding-shell') !== null,
    step: () => find('[data-step]')?.getAttribute('data-step') ?? null,
    dots: () => [...view.container.querySelectorAll('.pemo-onboarding-dot')].map((d) => d.className.replace('pemo-onboarding-dot', '').trim()),
    dot: (n: number) => fireEvent.click(view.container.querySelectorAll('.pemo-onboarding-dot')[n - 1]),
    next: () => fireEvent.click(find('.pemo-onboarding-next-btn')!),
    back: () => fireEvent.click(find('.pemo-onboarding-prev')!),
    skip: () => fireEvent.click(find('.pemo-onboarding-skip')!),
    finish: () => fireEvent.click(find('.pemo-onboarding-finish')!),
    reopen: () => fireEvent.click(find('.reopen')!),
    stored: () => JSON.parse(find('.stored')!.textContent!),
    text: () => find('.pemo-onboarding-shell')?.textContent ?? '',
    find,
  };
}

const settle = () => act(() => new Promise((done) => setTimeout(done, 0)));

let host: FakeIpcControl | null = null;
function installHost(options: FakeIpcOptions = {}) {
  host = installFakeIpc(window as unknown as Record<string, unknown>, { label: 'optimizer', ...options });
  return host;
}
const commands = () => host!.calls.filter((c) => !c.command.startsWith('plugin:'));
const mirrorOnboarding = () => JSON.parse(localStorage.getItem(PREFERENCES_MIRROR_KEY)!).onboarding;

beforeAll(async () => {
  await import('../host/core');
  await import('../host/event');
});

beforeEach(() => localStorage.clear());

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  removeWindowHost();
  host = null;
});

describe('when the guide opens', () => {
  it.each([
    ['pending, no key: opens', pending(), '', true],
    ['no status at all counts as pending', normaliseUserPreferences({}), '', true],
    ['pending with a stored key: stays closed', withKey(), '', false],
    ['pending with a key in the page\'s own settings: stays closed', pending(), 'sk-page', false],
    ['a blank key is no key', pending(), '   ', true],
    ['skipped: stays closed', pending({ onboarding: { status: 'skipped' } }), '', false],
    ['completed: stays closed', pending({ onboarding: { status: 'completed' } }), '', false],
  ])('%s', async (_name, loaded, pageKey, opens) => {
    const ui = renderGuide({ loaded, pageKey });
    await settle();
    expect(ui.open()).toBe(opens);
  });

  it('pemo://open-onboarding opens it even with a key stored, after asking the panel to close its settings', async () => {
    installHost();
    const onOpenRequested = vi.fn();
    const ui = renderGuide({ loaded: withKey(), onOpenRequested });
    await settle();
    expect(ui.open()).toBe(false);
    await act(async () => host!.deliver('pemo://open-onboarding', null));
    expect(ui.open()).toBe(true);
    expect(onOpenRequested).toHaveBeenCalledTimes(1);
    expect(ui.step()).toBe('1');
  });
});

describe('steps', () => {
  it('Next and Back walk the steps; the dots mark the current and the done ones', async () => {
    const ui = renderGuide({ loaded: pending() });
    await settle();
    expect([ui.step(), ui.dots()]).toEqual(['1', ['is-active', '', '']]);
    expect(ui.find('.pemo-onboarding-prev')).toBeNull();
    ui.next();
    expect([ui.step(), ui.dots()]).toEqual(['2', ['is-done', 'is-active', '']]);
    ui.next();
    expect([ui.step(), ui.dots()]).toEqual(['3', ['is-done', 'is-done', 'is-active']]);
    expect(ui.find('.pemo-onboarding-finish')!.textContent).toBe('Finish & Start ✦');
    ui.back();
    ui.back();
    expect(ui.step()).toBe('1');
  });

  it('with sound off the slider, the typing switch and the cards go; on again they come back with the stored choice', async () => {
    const audio: Partial<AudioSettings>[] = [];
    const ui = renderGuide({ loaded: pending({ audio: { typingToneMode: 'music_box', interactionVolume: 0.55 } }), onAudio: (part) => audio.push(part) });
    await settle();
    ui.next();
    const shown = () => ({
      slider: ui.find('input[type="range"]') !== null,
      switches: ui.view.container.querySelectorAll('[data-step="2"] input[type="checkbox"]').length,
      active: ui.find('.pemo-tone-card.is-active')?.textContent ?? null,
    });
    expect(shown()).toEqual({ slider: true, switches: 2, active: expect.stringContaining(UiDictionary.en.sfxToneMusicBoxShort) });
    expect(ui.find<HTMLInputElement>('input[type="range"]')!.value).toBe('55');
    fireEvent.click(ui.view.container.querySelectorAll('[data-step="2"] input[type="checkbox"]')[0]);
    expect(audio.at(-1)).toEqual({ enabled: false });
    expect(shown()).toEqual({ slider: false, switches: 1, active: null });
    fireEvent.click(ui.view.container.querySelectorAll('[data-step="2"] input[type="checkbox"]')[0]);
    expect(shown()).toEqual({ slider: true, switches: 2, active: expect.stringContaining(UiDictionary.en.sfxToneMusicBoxShort) });
  });

  // A new user's volumes are the note's own words (42 % typing, 58 % on the slider); moving the
  // slider changes the typing volume the note names by the same rule, in both languages.
  it.each([
    ['en', 'Crisp Pebble sound (42% focus volume)', [[100, '72% focus volume'], [5, '(4% focus volume)']]],
    ['zh-CN', '清脆石子音（专注档 42%）', [[100, '专注档 72%'], [55, '专注档 40%']]],
  ] as const)('the sound step\'s note names the typing volume the slider gives (%s)', async (locale, atStart, moves) => {
    const ui = renderGuide({ loaded: pending(), locale });
    await settle();
    ui.dot(2);
    const note = () => ui.find('[data-step="2"] .pemo-helper-note')!.textContent;
    const slider = () => ui.find<HTMLInputElement>('[data-step="2"] input[type="range"]')!;
    expect(note()).toBe(UiDictionary[locale].onboardingStep2Desc);
    expect(note()).toContain(atStart);
    expect(slider().value).toBe('58');
    for (const [percent, named] of moves) {
      fireEvent.change(slider(), { target: { value: String(percent) } });
      expect(slider().value).toBe(String(percent));
      expect(note()).toContain(named);
    }
  });

  it.each([
    ['Alt+S', 'Alt + S'],
    ['Ctrl+Alt+P', 'Ctrl + Alt + P'],
    ['Ctrl++', 'Ctrl + +'],
    ['  ', 'Alt + S'],
  ])('the tip names the reported shortcut %j as %j', async (shortcut, shown) => {
    expect(spacedShortcut(shortcut)).toBe(shown);
    const ui = renderGuide({ loaded: pending(), shortcut });
    await settle();
    ui.dot(3);
    expect(ui.find('.pemo-onboarding-tip-box')!.textContent).toContain(`press ${shown} anytime`);
  });

  it('the key note names where the key goes in each mode, never a macOS keychain', async () => {
    const browser = renderGuide({ loaded: pending() });
    await settle();
    expect(browser.find('.pemo-onboarding-security-note')!.textContent).toBe(UiDictionary.en.onboardingKeychainNoteBrowser);
    cleanup();
    installHost();
    const desktop = renderGuide({ loaded: pending(), locale: 'zh-CN' });
    await settle();
    expect(desktop.find('.pemo-onboarding-security-note')!.textContent).toBe(UiDictionary['zh-CN'].onboardingKeychainNote);
    expect(desktop.text()).not.toMatch(/macOS|Keychain|钥匙串/);
  });
});

describe('finishing', () => {
  it('in a plain browser skipping on step 1 stores "skipped" with the page version "1.8.0"', async () => {
    vi.useFakeTimers({ toFake: ['Date'], now: 1_765_000_000_000 });
    const ui = renderGuide({ loaded: pending() });
    await settle();
    ui.skip();
    await settle();
    expect(ui.open()).toBe(false);
    const expected = { status: 'skipped', completedVersion: '1.8.0', updatedAtMs: 1_765_000_000_000 };
    expect(ui.stored()).toEqual(expected);
    expect(mirrorOnboarding()).toEqual(expected);
  });

  it('in the desktop program the stored state is the answer of set_onboarding_status (the program version)', async () => {
    installHost({ answers: { set_onboarding_status: { resolve: { status: 'skipped', completedVersion: ' 2.1.7 ', updatedAtMs: 1234.9 } } } });
    const ui = renderGuide({ loaded: pending() });
    await settle();
    ui.skip();
    await settle();
    expect(commands()).toEqual([{ command: 'set_onboarding_status', args: { status: 'skipped' } }]);
    expect(ui.stored()).toEqual({ status: 'skipped', completedVersion: '2.1.7', updatedAtMs: 1234 });
  });

  it('a refused command keeps the page value', async () => {
    installHost({ answers: { set_onboarding_status: { reject: 'poisoned lock: another task failed inside' } } });
    const ui = renderGuide({ loaded: pending() });
    await settle();
    ui.dot(3);
    ui.finish();
    await settle();
    expect(ui.stored()).toMatchObject({ status: 'completed', completedVersion: '1.8.0' });
  });

  it('jumping from step 1 to 3 and finishing stores "completed"; reopening starts at step 1 and stores a new time', async () => {
    vi.useFakeTimers({ toFake: ['Date'], now: 1_000 });
    const ui = renderGuide({ loaded: pending() });
    await settle();
    ui.dot(3);
    expect(ui.step()).toBe('3');
    ui.finish();
    await settle();
    expect(ui.stored()).toEqual({ status: 'completed', completedVersion: '1.8.0', updatedAtMs: 1_000 });
    vi.setSystemTime(5_000);
    ui.reopen();
    expect(ui.step()).toBe('1');
    ui.next();
    ui.next();
    ui.finish();
    await settle();
    expect(ui.stored()).toEqual({ status: 'completed', completedVersion: '1.8.0', updatedAtMs: 5_000 });
  });
});
