// @vitest-environment jsdom
// The pack manager as a user drives it. In a plain browser it runs against the real store and
// loader (browser storage), so each change comes back as a reassembled bundle; in the desktop
// program against the fake IPC object, to see the commands and the back end's refusals.
import { act, cleanup, fireEvent, render, waitFor } from '@testing-library/react';
import { useEffect, useState } from 'react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeIpc, type FakeIpcControl, type FakeIpcOptions } from '../testing/fakeIpc';
import { removeWindowHost } from '../testing/fakeHost';
import {
  assembleCompanionConfig,
  COMPANION_STORAGE_KEYS,
  defaultCompanionOverlay,
  loadCompanionConfig,
  type CompanionBundle,
  type CompanionOverlay,
  type PinnedLine,
} from '../companionData';
import { UiDictionary } from '../i18n';
import { type Locale } from '../host';
import { PackManager } from './index';

const en = UiDictionary.en;
const KEYS = COMPANION_STORAGE_KEYS;

function Loaded({ locale, onBack = () => undefined }: { locale: Locale; onBack?: () => void }) {
  const [bundle, setBundle] = useState<CompanionBundle>(() => assembleCompanionConfig());
  useEffect(() => loadCompanionConfig(setBundle), []);
  return <PackManager bundle={bundle} locale={locale} t={UiDictionary[locale]} onBack={onBack} />;
}

function storedOverlay(): CompanionOverlay {
  return JSON.parse(localStorage.getItem(KEYS.overlay) ?? 'null');
}

function storeOverlay(change: Partial<CompanionOverlay>) {
  localStorage.setItem(KEYS.overlay, JSON.stringify({ ...defaultCompanionOverlay(), ...change }));
}

function pinned(id: string, text = id): PinnedLine {
  return { id, text: { 'zh-CN': text, en: text }, timingGroup: 'typing_flow', emotion: 'calm', frequency: 'normal', enabled: true };
}

function ui(container: HTMLElement) {
  const find = <T extends Element>(selector: string) => container.querySelector<T>(selector);
  const all = (selector: string) => [...container.querySelectorAll(selector)];
  return {
    field: () => find<HTMLInputElement>('.pemo-line-input')!,
    type: (text: string) => fireEvent.change(find('.pemo-line-input')!, { target: { value: text } }),
    add: () => fireEvent.click(find('.pemo-line-add')!),
    enter: () => fireEvent.keyDown(find('.pemo-line-input')!, { key: 'Enter' }),
    counter: () => find('.pemo-line-counter')!.textContent,
    lineError: () => find('[role="alert"]')?.textContent ?? null,
    feedback: () => find('.pemo-pack-feedback-text')?.textContent ?? null,
    heading: () => find('.pemo-pool-heading')!.textContent,
    rows: () => all('.pemo-dialogue-pool-row').map((row) => row.getAttribute('data-line-id')!),
    row: (id: string) => find(`.pemo-dialogue-pool-row[data-line-id="${id}"]`),
    search: (text: string) => fireEvent.change(find('.pemo-pool-search')!, { target: { value: text } }),
    pack: (id: string) => find<HTMLElement>(`[data-pack-id="${id}"]`),
    togglePack: (id: string) => fireEvent.click(find(`[data-pack-id="${id}"] .pemo-pack-toggle`)!),
    pick: (file: unknown) => fireEvent.change(find('input[type="file"]')!, { target: { files: [file] } }),
    click: (selector: string) => fireEvent.click(find(selector)!),
    find,
  };
}

// jsdom's File cannot read itself as text (browsers can); the manager only needs name, size, text.
function pickedFile(text: string, name: string) {
  return Object.assign(new File([text], name, { type: 'application/json' }), { text: async () => text });
}

function readBlob(blob: Blob): Promise<string> {
  return new Promise((done) => {
    const reader = new FileReader();
    reader.onload = () => done(String(reader.result));
    reader.readAsText(blob);
  });
}

const settle = () => act(() => new Promise((done) => setTimeout(done, 0)));

let host: FakeIpcControl | null = null;
function installHost(options: FakeIpcOptions = {}) {
  host = installFakeIpc(window as unknown as Record<string, unknown>, { label: 'optimizer', ...options });
  return host;
}
const commands = () => host!.calls.filter((c) => !c.command.startsWith('plugin:'));

beforeAll(async () => {
  await import('../host/core');
  await import('../host/event');
});

beforeEach(() => localStorage.clear());

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  removeWindowHost();
  host = null;
});

describe('pinned lines in a plain browser', () => {
  it('a new line is stored first in the overlay, clears the field once saved and shows as "Mine" in the pool', async () => {
    storeOverlay({ pinnedLines: [pinned('user.pin_old', 'an older line')] });
    const view = ui(render(<Loaded locale="en" />).container);
    await waitFor(() => expect(view.rows()).toContain('user.pin_old'));
    view.type('  Stretch your shoulders  ');
    expect(view.counter()).toBe('22/140');
    view.enter();
    await waitFor(() => expect(view.field().value).toBe(''));
    const stored = storedOverlay();
    expect(stored.pinnedLines.map((l) => l.text)).toEqual([
      { 'zh-CN': 'Stretch your shoulders', en: 'Stretch your shoulders' },
      { 'zh-CN': 'an older line', en: 'an older line' },
    ]);
    expect(stored.pinnedLines[0]).toMatchObject({ timingGroup: 'typing_flow', emotion: 'calm', frequency: 'normal', enabled: true });
    const id = stored.pinnedLines[0].id;
    await waitFor(() => expect(view.row(id)?.querySelector('.pemo-pin-tag')?.textContent).toBe('Mine'));
    expect(view.row(id)!.querySelector('.pemo-line-delete')).not.toBeNull();
    expect(view.row(id)!.querySelector('.pemo-line-mute')).toBeNull();
  });

  it.each([
    ['zh-CN', 64, '限 64 字以内纯文本，不支持网址链接或代码标签'],
    ['en', 140, 'Plain text up to 140 chars without URLs or HTML tags.'],
  ] as const)('%s: the field takes %i characters; a web address is refused and the text stays', async (locale, limit, message) => {
    const view = ui(render(<Loaded locale={locale} />).container);
    await settle();
    expect(view.field().maxLength).toBe(limit);
    expect(view.counter()).toBe(`0/${limit}`);
    view.add();
    expect(view.lineError()).toBe(UiDictionary[locale].packManager.lineEmptyError);
    view.type('see www.example.org now');
    expect(view.lineError()).toBeNull();
    view.add();
    expect(view.lineError()).toBe(message);
    expect(view.field().value).toBe('see www.example.org now');
    expect(localStorage.getItem(KEYS.overlay)).toBeNull();
  });

  it('at 128 pinned lines the add is refused with the cap text, keeping the typed text and the old lines', async () => {
    storeOverlay({ pinnedLines: Array.from({ length: 128 }, (_, i) => pinned(`user.pin_${i}`, `line ${i}`)) });
    const before = localStorage.getItem(KEYS.overlay);
    const view = ui(render(<Loaded locale="en" />).container);
    await waitFor(() => expect(view.rows()).toContain('user.pin_0'));
    view.type('one more');
    view.add();
    expect(view.lineError()).toBe(en.pinnedLinesCapHint);
    expect(view.field().value).toBe('one more');
    expect(localStorage.getItem(KEYS.overlay)).toBe(before);
  });
});

describe('the pool', () => {
  it('draws at most 60 rows while the heading counts every match; the filter narrows both', async () => {
    const view = ui(render(<Loaded locale="en" />).container);
    await settle();
    const total = assembleCompanionConfig().config.dialogue.length;
    expect(total).toBeGreaterThan(60);
    expect(view.heading()).toBe(`Active Pool (${total})`);
    expect(view.rows()).toHaveLength(60);
    view.click('.pemo-pool-chip:nth-child(6)');
    const lateNight = assembleCompanionConfig().config.dialogue.filter((l) => l.scenes.some((s) => s === 'night' || s === 'longIdle'));
    expect(view.heading()).toBe(`Active Pool (${lateNight.length})`);
    view.search(lateNight[0].id.toUpperCase());
    expect(view.rows()).toEqual([lateNight[0].id]);
    view.click('.pemo-song-search-clear');
    expect(view.rows()).toHaveLength(Math.min(60, lateNight.length));
  });

  it('star, mute and unmute save the overlay; quick clicks build on each other', async () => {
    const view = ui(render(<Loaded locale="en" />).container);
    await settle();
    const [first, second] = view.rows();
    fireEvent.click(view.row(first)!.querySelector('.pemo-line-star')!);
    fireEvent.click(view.row(second)!.querySelector('.pemo-line-star')!);
    await waitFor(() => expect(storedOverlay().starredLineIds).toEqual([first, second]));
    await waitFor(() => expect(view.row(first)!.querySelector('.is-starred')).not.toBeNull());
    fireEvent.click(view.row(second)!.querySelector('.pemo-line-mute')!);
    await waitFor(() => expect(view.find('.pemo-pool-unmute')?.textContent).toBe(' Unmute 1'));
    expect(view.rows()).not.toContain(second);
    view.click('.pemo-pool-unmute');
    await waitFor(() => expect(view.find('.pemo-pool-unmute')).toBeNull());
    expect(storedOverlay().mutedLineIds).toEqual([]);
  });
});

describe('packs', () => {
  const packText = (id: string, lines = 2) =>
    JSON.stringify({
      format: 'pemopack-v1',
      id,
      name: { 'zh-CN': '测试词包', en: 'Test Pack' },
      dialogue: Array.from({ length: lines }, (_, i) => ({ id: `${id}.l${i}`, scenes: ['tap'], emotions: ['calm'], text: `line ${i}` })),
    });

  it('export then import: the file "pack.my_pemo_lines.pemopack.json" is stored, the pack switched on once, its lines counted', async () => {
    storeOverlay({ pinnedLines: [pinned('user.pin_a', 'first'), pinned('user.pin_b', 'second')] });
    const created: Blob[] = [];
    const downloads: string[] = [];
    Object.assign(URL, { createObjectURL: (blob: Blob) => (created.push(blob), 'blob:pack'), revokeObjectURL: vi.fn() });
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      downloads.push(this.download);
    });
    const view = ui(render(<Loaded locale="en" />).container);
    await waitFor(() => expect(view.rows()).toContain('user.pin_a'));
    view.click('.pemo-pack-export');
    expect(downloads).toEqual(['my_pemo_lines.pemopack.json']);
    expect(created[0].type).toBe('application/json');
    const exported = await readBlob(created[0]);

    for (const round of [1, 2]) {
      view.pick(pickedFile(exported, 'my_pemo_lines.pemopack.json'));
      await waitFor(() => expect(view.feedback()).toBe('Imported "My Custom Pemo Tone Pack" (2 lines)'));
      const files = JSON.parse(localStorage.getItem(KEYS.packs)!).map((f: { filename: string }) => f.filename);
      expect(files).toEqual(['pack.my_pemo_lines.pemopack.json']);
      expect(storedOverlay().activePackIds).toEqual(['pack.my_pemo_lines']);
      view.click('.pemo-pack-feedback-clear');
      expect(view.feedback(), `round ${round}`).toBeNull();
    }
    await waitFor(() => expect(view.pack('pack.my_pemo_lines')?.className).toContain('is-external'));
  });

  it.each([
    ['en', 'Invalid .pemopack.json: invalid JSON syntax'],
    ['zh-CN', '词包格式校验未通过：invalid JSON syntax'],
  ] as const)('%s: a file that is not JSON gives %j', async (locale, text) => {
    const view = ui(render(<Loaded locale={locale} />).container);
    await settle();
    view.pick(pickedFile('{ nope', 'broken.json'));
    await waitFor(() => expect(view.feedback()).toBe(text));
    expect(view.find('.pemo-pack-feedback')!.className).toContain('is-err');
    expect(localStorage.getItem(KEYS.packs)).toBeNull();
  });

  it('a file over 64 KiB is refused unread', async () => {
    const view = ui(render(<Loaded locale="en" />).container);
    await settle();
    const text = vi.fn(async () => packText('pack.big'));
    view.pick({ name: 'big.pemopack.json', size: 65_537, text });
    await waitFor(() => expect(view.feedback()).toBe('Invalid .pemopack.json: exceeds 64 KiB pack limit'));
    expect(text).not.toHaveBeenCalled();
    // 65,536 bytes exactly is read.
    view.pick({ name: 'ok.pemopack.json', size: 65_536, text });
    await waitFor(() => expect(view.feedback()).toBe('Imported "Test Pack" (2 lines)'));
    expect(text).toHaveBeenCalledTimes(1);
  });

  it('at 24 active packs a built-in pack or an import is refused with the cap text', async () => {
    storeOverlay({ activePackIds: Array.from({ length: 24 }, (_, i) => `pack.p${i}`) });
    const before = localStorage.getItem(KEYS.overlay);
    const view = ui(render(<Loaded locale="en" />).container);
    await waitFor(() => expect(view.pack('pack.coder_shield')).not.toBeNull());
    view.togglePack('pack.coder_shield');
    expect(view.feedback()).toBe(en.packsCapHint);
    view.pick(pickedFile(packText('pack.new'), 'new.json'));
    await waitFor(() => expect(localStorage.getItem(KEYS.packs)).toBeNull());
    expect(view.feedback()).toBe(en.packsCapHint);
    expect(localStorage.getItem(KEYS.overlay)).toBe(before);
  });

  it('a built-in pack toggles with its count pill; removing an imported pack keeps its id active', async () => {
    localStorage.setItem(KEYS.packs, JSON.stringify([{ filename: 'pack.x.pemopack.json', content: packText('pack.x', 3) }]));
    storeOverlay({ activePackIds: ['pack.x'] });
    const view = ui(render(<Loaded locale="zh-CN" />).container);
    await waitFor(() => expect(view.pack('pack.x')).not.toBeNull());
    expect(view.pack('pack.x')!.querySelector('.pemo-pack-count-pill')!.textContent).toBe('✓ 3');
    expect(view.pack('pack.coder_shield')!.querySelector('.pemo-pack-count-pill')!.textContent).toBe('+ 20');
    view.togglePack('pack.coder_shield');
    await waitFor(() => expect(view.pack('pack.coder_shield')!.getAttribute('class')).toContain('is-active'));
    expect(storedOverlay().activePackIds).toEqual(['pack.x', 'pack.coder_shield']);
    fireEvent.click(view.pack('pack.x')!.querySelector('.pemo-pack-remove')!);
    await waitFor(() => expect(view.pack('pack.x')).toBeNull());
    expect(JSON.parse(localStorage.getItem(KEYS.packs)!)).toEqual([]);
    expect(storedOverlay().activePackIds).toEqual(['pack.x', 'pack.coder_shield']);
  });

  it('the quarantine notice counts set-aside entries and names the caps the overlay is over', async () => {
    storeOverlay({ pinnedLines: Array.from({ length: 130 }, (_, i) => pinned(`user.pin_${i}`)) });
    localStorage.setItem(KEYS.packs, JSON.stringify([{ filename: 'pack.y.pemopack.json', content: JSON.stringify({ format: 'pemopack-v1', id: 'pack.y', dialogue: [7] }) }]));
    const view = ui(render(<Loaded locale="en" />).container);
    await waitFor(() => expect(view.find('.pemo-pack-quarantine')).not.toBeNull());
    expect(view.find('.pemo-pack-quarantine')!.textContent).toBe(' Skipped 2 malformed pack line(s); valid lines remain active.' + en.pinnedLinesCapHint);
  });

  it('reset restores the default overlay, keeps a backup and says so; back leaves', async () => {
    storeOverlay({ pinnedLines: [pinned('user.pin_a')] });
    const previous = localStorage.getItem(KEYS.overlay);
    const onBack = vi.fn();
    const view = ui(render(<Loaded locale="zh-CN" onBack={onBack} />).container);
    await waitFor(() => expect(view.rows()).toContain('user.pin_a'));
    view.click('.pemo-pack-reset');
    await waitFor(() => expect(view.feedback()).toBe('已恢复默认陪伴设定（原自定义项已自动备份）'));
    expect(localStorage.getItem(KEYS.overlay)).toBeNull();
    expect(localStorage.getItem(KEYS.overlayBackup)).toBe(previous);
    await waitFor(() => expect(view.rows()).not.toContain('user.pin_a'));
    view.click('.pemo-pack-back');
    expect(onBack).toHaveBeenCalledTimes(1);
  });
});

describe('in the desktop program', () => {
  const bundle = () => assembleCompanionConfig({ rawOverlayJson: JSON.stringify({ ...defaultCompanionOverlay(), activePackIds: ['pack.a'] }) });

  it('a refused save keeps the typed line and shows the back end text under the composer', async () => {
    installHost({ answers: { save_companion_overlay: { reject: 'companion custom overlay exceeds 128 KiB limit' } } });
    const view = ui(render(<PackManager bundle={bundle()} locale="en" t={en} onBack={() => undefined} />).container);
    view.type('keep me');
    view.add();
    await waitFor(() => expect(view.lineError()).toBe('companion custom overlay exceeds 128 KiB limit'));
    expect(view.field().value).toBe('keep me');
    const saved = commands().find((c) => c.command === 'save_companion_overlay')!;
    expect(JSON.parse(saved.args.json as string).pinnedLines[0].text).toEqual({ 'zh-CN': 'keep me', en: 'keep me' });
  });

  it('import, removal and reset use the exact commands and argument keys; a refusal is shown unchanged', async () => {
    installHost({ answers: { import_companion_pack: { resolve: 'v2|stamp' } } });
    const external = assembleCompanionConfig({
      rawOverlayJson: JSON.stringify({ ...defaultCompanionOverlay(), activePackIds: ['pack.z'] }),
      snapshot: { stamp: 's', customOverlay: null, legacyOverride: null, configDir: '/c', externalPacks: [{ filename: 'pack.z.pemopack.json', content: JSON.stringify({ format: 'pemopack-v1', id: 'pack.z', name: 'Z', dialogue: [] }) }] },
    });
    const view = ui(render(<PackManager bundle={external} locale="en" t={en} onBack={() => undefined} />).container);
    const content = JSON.stringify({ format: 'pemopack-v1', id: 'pack.new_one', name: { 'zh-CN': '新', en: 'New' }, dialogue: [] });
    view.pick(pickedFile(content, 'whatever.json'));
    await waitFor(() => expect(view.feedback()).toBe('Imported "New" (0 lines)'));
    expect(commands().map((c) => c.command)).toEqual(['import_companion_pack', 'save_companion_overlay']);
    expect(commands()[0].args).toEqual({ filename: 'pack.new_one.pemopack.json', content });
    expect(JSON.parse(commands()[1].args.json as string).activePackIds).toEqual(['pack.z', 'pack.new_one']);

    host!.setAnswer('import_companion_pack', { reject: 'tone pack exceeds 64 KiB limit' });
    view.pick(pickedFile(content, 'again.json'));
    await waitFor(() => expect(view.feedback()).toBe('tone pack exceeds 64 KiB limit'));

    fireEvent.click(view.pack('pack.z')!.querySelector('.pemo-pack-remove')!);
    view.click('.pemo-pack-reset');
    await settle();
    expect(commands().slice(-2)).toEqual([
      { command: 'delete_companion_pack', args: { filename: 'pack.z.pemopack.json' } },
      { command: 'reset_companion_overlay', args: {} },
    ]);
  });
});
