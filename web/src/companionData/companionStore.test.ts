import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, removeWindow } from '../testing/fakeHost';
import { installMemoryStorage, removeStorage } from '../testing/memoryStorage';
import { frontendBus } from '../bus/bus';
import { defaultCompanionOverlay } from './companionOverlay';
import {
  COMPANION_STORAGE_KEYS as KEYS,
  deleteCompanionPack,
  getCompanionEnabled,
  importCompanionPack,
  normalisePackFileName,
  readBrowserCompanionEnabled,
  readCompanionSnapshot,
  resetCompanionOverlay,
  saveCompanionOverlay,
  setCompanionEnabled,
  subscribeCompanionEnabled,
} from './companionStore';

function giveWindowEvents(target: object = {}): string[] {
  const events = new EventTarget();
  const heard: string[] = [];
  Object.assign(target, {
    addEventListener: events.addEventListener.bind(events),
    removeEventListener: events.removeEventListener.bind(events),
    dispatchEvent: (event: Event) => {
      heard.push(`window:${event.type}`);
      return events.dispatchEvent(event);
    },
  });
  return heard;
}

let order: string[];
beforeEach(() => {
  order = [];
  vi.spyOn(frontendBus, 'emit').mockImplementation((message) => void order.push(`bus:${message.type}`));
});
afterEach(() => {
  vi.restoreAllMocks();
  removeStorage();
  removeWindow();
});

describe('companion store in a plain browser', () => {
  let storage: Storage;
  beforeEach(() => {
    (globalThis as Record<string, unknown>).window = {};
    order = giveWindowEvents(window);
    vi.spyOn(frontendBus, 'emit').mockImplementation((message) => void order.push(`bus:${message.type}`));
    storage = installMemoryStorage();
  });

  it.each([['my.json', 'my.pemopack.json'], ['my', 'my.pemopack.json'], ['my.pemopack.json', 'my.pemopack.json'], ['LINES.JSON', 'LINES.JSON.pemopack.json']])(
    'names %s as %s',
    (name, expected) => expect(normalisePackFileName(name)).toBe(expected),
  );

  it('imports by normalised name, replacing and moving an entry last; deletes by exact name', async () => {
    await importCompanionPack('my.json', 'one');
    await importCompanionPack('other', 'two');
    await importCompanionPack('my.pemopack.json', 'three');
    expect(JSON.parse(storage.getItem(KEYS.packs)!)).toEqual([
      { filename: 'other.pemopack.json', content: 'two' },
      { filename: 'my.pemopack.json', content: 'three' },
    ]);
    await deleteCompanionPack('my');
    expect(JSON.parse(storage.getItem(KEYS.packs)!)).toHaveLength(2);
    expect(order.filter((o) => o.startsWith('bus'))).toHaveLength(4);
  });

  it('resets into a backup only when an overlay exists, and announces both times', async () => {
    await resetCompanionOverlay();
    expect(storage.getItem(KEYS.overlayBackup)).toBeNull();
    await saveCompanionOverlay(defaultCompanionOverlay());
    const saved = storage.getItem(KEYS.overlay);
    expect(saved).toBe(JSON.stringify(defaultCompanionOverlay(), null, 2));
    await resetCompanionOverlay();
    await resetCompanionOverlay();
    expect(storage.getItem(KEYS.overlayBackup)).toBe(saved);
    expect(storage.getItem(KEYS.overlay)).toBeNull();
    expect(order).toEqual(Array(4).fill(['window:pemo-companion-overlay-updated', 'bus:COMPANION_OVERLAY_UPDATED']).flat());
  });

  it('builds the browser snapshot and its stamp', async () => {
    storage.setItem(KEYS.config, '{"x":1}');
    storage.setItem(KEYS.overlay, '{ }');
    storage.setItem(KEYS.packs, JSON.stringify([{ filename: 'a.pemopack.json', content: 'abc' }, { filename: 1 }]));
    const snapshot = await readCompanionSnapshot();
    expect(snapshot).toEqual({
      stamp: 'web|7|{ }|a.pemopack.json:3',
      customOverlay: '{ }',
      legacyOverride: '{"x":1}',
      externalPacks: [{ filename: 'a.pemopack.json', content: 'abc' }],
      configDir: 'localStorage://pemo.companion',
    });
    storage.setItem(KEYS.overlay, '{  }');
    storage.setItem(KEYS.packs, JSON.stringify([{ filename: 'a.pemopack.json', content: 'xyz' }]));
    expect((await readCompanionSnapshot()).stamp).toBe('web|7|{  }|a.pemopack.json:3');
    storage.setItem(KEYS.packs, '{not json');
    expect((await readCompanionSnapshot()).externalPacks).toEqual([]);
  });

  it('reads the switch: absent on, "true" on, anything else off', async () => {
    expect(readBrowserCompanionEnabled()).toBe(true);
    for (const [stored, expected] of [['1', false], ['TRUE', false], ['true', true]] as const) {
      storage.setItem(KEYS.enabled, stored);
      expect(await getCompanionEnabled()).toBe(expected);
    }
    const heard = vi.fn();
    const stop = subscribeCompanionEnabled(heard);
    expect(await setCompanionEnabled(false)).toBe(false);
    expect(storage.getItem(KEYS.enabled)).toBe('false');
    stop();
    await setCompanionEnabled(true);
    expect(heard).toHaveBeenCalledTimes(1);
    expect(order.some((o) => o.startsWith('bus'))).toBe(false);
  });

  it('rejects a refused write before announcing anything', async () => {
    installMemoryStorage({ failWrites: true });
    await expect(saveCompanionOverlay(defaultCompanionOverlay())).rejects.toThrow();
    expect(order).toEqual([]);
  });
});

describe('companion store in the desktop host', () => {
  it.each<[string, () => Promise<unknown>, string, Record<string, unknown>]>([
    ['readCompanionSnapshot', () => readCompanionSnapshot(), 'read_companion_snapshot', {}],
    ['saveCompanionOverlay', () => saveCompanionOverlay(defaultCompanionOverlay()), 'save_companion_overlay', { json: JSON.stringify(defaultCompanionOverlay(), null, 2) }],
    ['resetCompanionOverlay', () => resetCompanionOverlay(), 'reset_companion_overlay', {}],
    ['importCompanionPack', () => importCompanionPack('my.json', 'x'), 'import_companion_pack', { filename: 'my.json', content: 'x' }],
    ['deleteCompanionPack', () => deleteCompanionPack('my'), 'delete_companion_pack', { filename: 'my' }],
    ['getCompanionEnabled', () => getCompanionEnabled(), 'get_companion_enabled', {}],
    ['setCompanionEnabled', () => setCompanionEnabled(false), 'set_companion_enabled', { enabled: false }],
  ])('%s invokes %s with exactly its keys; a rejection announces nothing', async (_name, call, command, args) => {
    const host = installFakeHost({ answers: { [command]: { resolve: null } } });
    giveWindowEvents(window);
    await call();
    expect(host.calls.filter((c) => !c.command.startsWith('plugin:'))).toEqual([{ command, args }]);
    const announced = order.length > 0;
    order = [];
    host.setAnswer(command, { reject: 'This feature is not available in this build yet.' });
    await expect(call()).rejects.toBe('This feature is not available in this build yet.');
    expect(order).toEqual([]);
    if (announced) expect(['save_companion_overlay', 'reset_companion_overlay', 'import_companion_pack', 'delete_companion_pack']).toContain(command);
  });

  it('announces a saved overlay on the window before the bus', async () => {
    installFakeHost({ answers: { save_companion_overlay: { resolve: null } } });
    order = giveWindowEvents(window);
    vi.spyOn(frontendBus, 'emit').mockImplementation((message) => void order.push(`bus:${message.type}`));
    await saveCompanionOverlay(defaultCompanionOverlay());
    expect(order).toEqual(['window:pemo-companion-overlay-updated', 'bus:COMPANION_OVERLAY_UPDATED']);
  });
});
