// @vitest-environment jsdom
// The companion card as a user drives it: what each change stores (browser storage, or the back
// end's commands with their exact keys), the greeting, the pairing offer, caps and failures that
// keep what was typed, and the rehearsal fed the loaded profile.
import { act, cleanup, fireEvent, render, waitFor, within } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeIpc, type FakeIpcControl, type FakeIpcOptions } from '../testing/fakeIpc';
import { removeWindowHost } from '../testing/fakeHost';
import {
  COMPANION_STORAGE_KEYS,
  defaultCompanionOverlay,
  getPersonaPreset,
  type CompanionOverlay,
  type CompanionProfile,
} from '../companionData';
import { frontendBus, type FrontendBusMessage } from '../bus';
import { UiDictionary } from '../i18n';
import { CompanionSettings } from './CompanionSettings';

const previewProfiles = vi.hoisted(() => [] as CompanionProfile[]);
vi.mock('../CompanionPreview', () => ({
  default: (props: { profile: CompanionProfile }) => {
    previewProfiles.push(props.profile);
    return <p data-testid="rehearsal">rehearsal</p>;
  },
}));

const zh = UiDictionary['zh-CN'];
const en = UiDictionary.en;
const settle = () => act(() => new Promise((done) => setTimeout(done, 0)));
const storedOverlay = (): CompanionOverlay => JSON.parse(localStorage.getItem(COMPANION_STORAGE_KEYS.overlay) ?? 'null');
const seedOverlay = (overlay: Partial<CompanionOverlay>) =>
  localStorage.setItem(COMPANION_STORAGE_KEYS.overlay, JSON.stringify({ ...defaultCompanionOverlay(), ...overlay }));

let host: FakeIpcControl | null = null;
function installHost(options: FakeIpcOptions = {}) {
  host = installFakeIpc(window as unknown as Record<string, unknown>, { label: 'optimizer', ...options });
  return host;
}
const callsOf = (command: string) => host!.calls.filter((c) => c.command === command).map((c) => c.args);

let heard: FrontendBusMessage[] = [];
let stopHearing = () => undefined as void;

async function renderCard(locale: 'zh-CN' | 'en' = 'zh-CN') {
  const t = UiDictionary[locale];
  const view = render(<CompanionSettings t={t} locale={locale} activeExpert="software_architect" />);
  await settle();
  await settle();
  const q = <T extends Element = HTMLElement>(selector: string) => view.container.querySelector<T>(selector);
  return { view, q, text: (value: string) => within(view.container).queryByText(value) };
}

beforeAll(async () => {
  await import('../host/core');
  await import('../host/event');
});

beforeEach(() => {
  localStorage.clear();
  previewProfiles.length = 0;
  heard = [];
  stopHearing = frontendBus.subscribe((message) => heard.push(message));
});

afterEach(() => {
  stopHearing();
  cleanup();
  vi.useRealTimers();
  removeWindowHost();
  host = null;
});

describe('persona and tempo', () => {
  it('choosing a persona drops the fine-tuning and greets with its catchphrase', async () => {
    seedOverlay({ overrides: { sliders: { sharpness: 0.9, liveliness: 0, verbosity: 0 } } });
    const ui = await renderCard();
    fireEvent.click(ui.q('[data-persona="sharp_reviewer"]')!);
    await settle();
    const overlay = storedOverlay();
    expect(overlay.activePresetId).toBe('sharp_reviewer');
    expect('overrides' in overlay).toBe(false);
    const greeting = getPersonaPreset('sharp_reviewer').persona.voice.catchphrase['zh-CN'];
    expect(heard).toContainEqual({ type: 'COMPANION_GREET_FLASH', bubbleText: `✦ ${greeting}` });
    await settle();
    expect(ui.q('[data-persona="sharp_reviewer"]')!.getAttribute('aria-checked')).toBe('true');
  });

  it('while muted no tempo is active; choosing one ends the mute', async () => {
    seedOverlay({ tempoMode: 'balanced', muteUntilMs: Date.now() + 600_000 });
    const ui = await renderCard();
    expect(ui.view.container.querySelectorAll('.pemo-tempo-tabs .is-active')).toHaveLength(0);
    expect(ui.q('[data-mute]')!.textContent).toContain(zh.companionCard.mutedPill);
    fireEvent.click(ui.q('[data-tempo="lively"]')!);
    await settle();
    expect(storedOverlay()).toMatchObject({ tempoMode: 'lively', muteUntilMs: null });
    await settle();
    expect(ui.q('[data-tempo="lively"]')!.className).toBe('pemo-seg-tab is-active');
    fireEvent.click(ui.q('[data-mute]')!);
    await settle();
    expect(storedOverlay().muteUntilMs).toBeGreaterThan(Date.now() + 3_590_000);
  });
});

describe('skin pairing', () => {
  it('qingci on the gentle fox offers the pairing for 5 s; Pair Now takes the Scroll Keeper with the link on', async () => {
    const ui = await renderCard('en');
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    fireEvent.click(ui.q('[data-skin="qingci"]')!);
    expect(ui.q('.pemo-skin-pair-toast')!.textContent).toContain('Switched to Celadon Cranes — pair with Scroll Keeper persona?');
    act(() => vi.advanceTimersByTime(4999));
    expect(ui.q('.pemo-skin-pair-toast')).not.toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(ui.q('.pemo-skin-pair-toast')).toBeNull();
    fireEvent.click(ui.q('[data-skin="jinli"]')!);
    vi.useRealTimers();
    fireEvent.click(within(ui.q('.pemo-skin-pair-toast')!).getByText(en.companionCard.pairNowBtn));
    await settle();
    expect(storedOverlay()).toMatchObject({ activePresetId: 'guochao_keeper', skinToneLinkEnabled: true });
    expect(ui.q('.pemo-skin-pair-toast')).toBeNull();
    expect(localStorage.getItem('pemo_pet_skin_v1')).toBe('jinli');
    await settle();
    expect(ui.q('.pemo-pack-entry-bar')!.textContent).toContain('1 pack(s) active · 0 custom line(s)');
  });

  it('another persona gets no pairing offer', async () => {
    seedOverlay({ activePresetId: 'sharp_reviewer' });
    const ui = await renderCard();
    fireEvent.click(ui.q('[data-skin="shanhai"]')!);
    expect(ui.q('.pemo-skin-pair-toast')).toBeNull();
  });
});

describe('fine-tuning', () => {
  it('sliders snap to the baseline; the catchphrase is refused past 38 in Chinese and removed when empty', async () => {
    seedOverlay({ overrides: { catchphrase: { 'zh-CN': '旧的', en: 'old' }, emoticons: true } });
    const ui = await renderCard();
    fireEvent.click(within(ui.view.container).getByText(zh.companionCard.fineTuneBtn));
    const slider = ui.q<HTMLInputElement>('[data-slider="sharpness"] input')!;
    fireEvent.change(slider, { target: { value: '-0.55' } });
    fireEvent.pointerUp(slider);
    await settle();
    expect(storedOverlay().overrides).toEqual({ catchphrase: { 'zh-CN': '旧的', en: 'old' }, emoticons: true, sliders: { sharpness: -0.55, liveliness: -0.35, verbosity: 0 } });
    await settle();
    const field = ui.q<HTMLInputElement>('[data-field="catchphrase"]')!;
    expect(field.value).toBe('旧的');
    fireEvent.change(field, { target: { value: '好'.repeat(39) } });
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(ui.text('最多 38 个字，不支持链接或代码标签')).not.toBeNull();
    expect(storedOverlay().overrides?.catchphrase).toEqual({ 'zh-CN': '旧的', en: 'old' });
    fireEvent.change(field, { target: { value: '  ' } });
    fireEvent.blur(field);
    await settle();
    expect(storedOverlay().overrides).toEqual({ emoticons: true, sliders: { sharpness: -0.55, liveliness: -0.35, verbosity: 0 } });
    expect(ui.text('最多 38 个字，不支持链接或代码标签')).toBeNull();
    fireEvent.click(within(ui.view.container).getByText(zh.companionCard.resetTuningBtn));
    await settle();
    expect('overrides' in storedOverlay()).toBe(false);
  });

  it('a 25th preset is refused with the cap text and the typed name stays', async () => {
    const presets = Array.from({ length: 24 }, (_, i) => ({
      id: `custom.p_${i}`,
      basePresetId: 'fox_gentle',
      name: { 'zh-CN': `p${i}`, en: `p${i}` },
      catchphrase: { 'zh-CN': '嗯', en: 'Hm' },
      emoticons: false,
      sliders: { sharpness: 0, liveliness: 0, verbosity: 0 },
    }));
    seedOverlay({ customPresets: presets as CompanionOverlay['customPresets'] });
    const ui = await renderCard('en');
    fireEvent.click(within(ui.view.container).getByText(en.companionCard.fineTuneBtn));
    const name = ui.q<HTMLInputElement>('[data-field="preset-name"]')!;
    fireEvent.change(name, { target: { value: 'Night shift' } });
    fireEvent.click(within(ui.view.container).getByText(en.companionCard.saveCardBtn));
    await settle();
    expect(ui.text(en.presetsCapHint)).not.toBeNull();
    expect(name.value).toBe('Night shift');
    expect(storedOverlay().customPresets).toHaveLength(24);
  });
});

describe('in the desktop program', () => {
  const SNAPSHOT = { stamp: 's1', companionJson: null, customOverlay: null, packs: [], legacyOverride: null };

  it('uses the back end with exact keys; a refused save keeps the typed preset name and shows why', async () => {
    installHost({
      answers: {
        get_companion_enabled: { resolve: true },
        set_companion_enabled: { resolve: false },
        companion_config_path: { resolve: '/home/u/.local/share/com.pemo.deskbuddy/companion' },
        read_companion_snapshot: { resolve: SNAPSHOT },
        save_companion_overlay: { reject: 'The overlay is larger than 128 KiB.' },
      },
    });
    const ui = await renderCard('en');
    expect(callsOf('companion_config_path')).toEqual([{}]);
    fireEvent.click(within(ui.view.container).getByText(en.companionCard.pathLink));
    expect(ui.q('.pemo-code-path-box')!.textContent).toBe('/home/u/.local/share/com.pemo.deskbuddy/companion');
    const toggle = ui.q<HTMLInputElement>(`input[aria-label="${en.companionToggle}"]`)!;
    expect(toggle.checked).toBe(true);
    fireEvent.click(toggle);
    await settle();
    expect(callsOf('set_companion_enabled')).toEqual([{ enabled: false }]);
    expect(toggle.checked).toBe(false);
    fireEvent.click(within(ui.view.container).getByText(en.companionCard.fineTuneBtn));
    const name = ui.q<HTMLInputElement>('[data-field="preset-name"]')!;
    fireEvent.change(name, { target: { value: 'Focus mode' } });
    fireEvent.click(within(ui.view.container).getByText(en.companionCard.saveCardBtn));
    await settle();
    const saved = JSON.parse(callsOf('save_companion_overlay')[0].json as string) as CompanionOverlay;
    expect(Object.keys(callsOf('save_companion_overlay')[0])).toEqual(['json']);
    expect(saved.customPresets.map((p) => p.name.en)).toEqual(['Focus mode']);
    expect(name.value).toBe('Focus mode');
    expect(ui.text('The overlay is larger than 128 KiB.')).not.toBeNull();
    expect(heard.filter((m) => m.type === 'COMPANION_GREET_FLASH')).toEqual([]);
  });

  it('a failed switch shows the setting error and re-reads the flag', async () => {
    installHost({
      answers: {
        get_companion_enabled: { resolve: true },
        set_companion_enabled: { reject: 'no' },
        read_companion_snapshot: { resolve: SNAPSHOT },
      },
    });
    const ui = await renderCard('en');
    fireEvent.click(ui.q(`input[aria-label="${en.companionToggle}"]`)!);
    await settle();
    await settle();
    expect(ui.text(en.companionSettingError)).not.toBeNull();
    expect(ui.q<HTMLInputElement>(`input[aria-label="${en.companionToggle}"]`)!.checked).toBe(true);
    expect(callsOf('get_companion_enabled')).toHaveLength(2);
  });

  it('falls back to the built-in profile, or later to the last valid one, with the matching notice', async () => {
    // A fresh module: no bundle has been loaded in this page yet.
    vi.resetModules();
    const fresh = await import('./CompanionSettings');
    const dictionary = (await import('../i18n')).UiDictionary.en;
    installHost({ answers: { get_companion_enabled: { resolve: true }, read_companion_snapshot: { reject: 'broken' } } });
    const first = render(<fresh.CompanionSettings t={dictionary} locale="en" activeExpert="software_architect" />);
    expect(await within(first.container).findByText(en.companionBundledFallback)).toBeTruthy();
    first.unmount();
    host!.setAnswer('read_companion_snapshot', { resolve: SNAPSHOT });
    const loaded = render(<fresh.CompanionSettings t={dictionary} locale="en" activeExpert="software_architect" />);
    await waitFor(() => expect(host!.calls.filter((c) => c.command === 'read_companion_snapshot').length).toBeGreaterThanOrEqual(2));
    await settle();
    loaded.unmount();
    host!.setAnswer('read_companion_snapshot', { reject: 'broken again' });
    const last = render(<fresh.CompanionSettings t={dictionary} locale="en" activeExpert="software_architect" />);
    expect(await within(last.container).findByText(en.companionConfigError)).toBeTruthy();
  });
});

describe('overlay caps and the rehearsal', () => {
  it('shows the cap text before a save drops pinned lines beyond 128', async () => {
    const pinnedLines: CompanionOverlay['pinnedLines'] = Array.from({ length: 130 }, (_, i) => ({
      id: `pin.${i}`,
      text: { 'zh-CN': `第${i}句`, en: `Line ${i}` },
      timingGroup: 'typing_flow',
      emotion: 'calm',
      frequency: 'normal',
      enabled: true,
    }));
    seedOverlay({ pinnedLines });
    const ui = await renderCard('en');
    expect(ui.text(en.pinnedLinesCapHint)).not.toBeNull();
    expect(ui.q('.pemo-pack-entry-bar')!.textContent).toContain('128 custom line(s)');
  });

  it('loads the rehearsal only when opened and feeds it the loaded profile', async () => {
    seedOverlay({ activePresetId: 'minimal_hacker' });
    const ui = await renderCard();
    const region = ui.q('[data-companion-preview]')!;
    expect(region.hasAttribute('hidden')).toBe(true);
    expect(previewProfiles).toHaveLength(0);
    fireEvent.click(ui.q('.pemo-preview-disclosure')!);
    expect(await ui.view.findByTestId('rehearsal')).toBeTruthy();
    expect(previewProfiles.at(-1)!.persona.name).toEqual(getPersonaPreset('minimal_hacker').persona.name);
  });
});
