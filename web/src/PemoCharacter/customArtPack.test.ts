import { IDBFactory } from 'fake-indexeddb';
import { describe, expect, it } from 'vitest';
import {
  CUSTOM_ART_DB, CUSTOM_ART_KEY, CUSTOM_ART_STORE, customImageFor, latestOnly, loadCustomArtPack, parseCustomArtPack,
} from './customArtPack';

const PNG = 'data:image/png;base64,iVBORw0KGgo=';
const WEBP = 'DATA:IMAGE/WEBP;base64,UklGRg==';

describe('parseCustomArtPack', () => {
  it.each([
    [0, null], [65, null], [3.5, null], ['3', null], [64, 64], [1, 1],
  ])('a sprite strip with frameCount %s → %s', (frameCount, expected) => {
    expect(parseCustomArtPack({ mode: 'sprite_strip', frameCount, dataUrls: { all: PNG } })?.frameCount ?? null).toBe(expected);
  });

  it.each([
    ['not an object', 'sprite_strip'],
    ['unknown mode', { mode: 'gif', dataUrls: { all: PNG } }],
    ['array of urls', { mode: 'sprite_strip', frameCount: 2, dataUrls: [PNG] }],
    ['four poses without idle', { mode: 'four_pose_sheet', dataUrls: { typing: PNG, happy: PNG, thinking: PNG } }],
    ['an SVG strip', { mode: 'sprite_strip', frameCount: 1, dataUrls: { all: 'data:image/svg+xml;base64,PHN2Zz4=' } }],
    ['a web address', { mode: 'single_portrait', dataUrls: { idle: 'https://example.org/fox.png' } }],
    ['no urls', { mode: 'single_portrait' }],
  ])('ignores %s', (_name, value) => {
    expect(parseCustomArtPack(value)).toBeNull();
  });

  it('keeps only accepted images of the mode, reads frameCount 1 outside strips and a bad updatedAt as 0', () => {
    expect(
      parseCustomArtPack({
        mode: 'four_pose_sheet', frameCount: 9, updatedAt: Number.NaN,
        dataUrls: { idle: WEBP, typing: 'data:image/svg+xml;base64,x', all: PNG, happy: 42 },
      }),
    ).toEqual({ mode: 'four_pose_sheet', frameCount: 1, dataUrls: { idle: WEBP }, updatedAt: 0 });
  });

  it('shows a pose for its own state and idle for the rest; a strip for every state', () => {
    const poses = parseCustomArtPack({ mode: 'four_pose_sheet', dataUrls: { idle: PNG, happy: WEBP } })!;
    expect([customImageFor(poses, 'happy'), customImageFor(poses, 'typing'), customImageFor(poses, 'dancing')]).toEqual([WEBP, PNG, PNG]);
    const strip = parseCustomArtPack({ mode: 'sprite_strip', frameCount: 3, dataUrls: { all: WEBP } })!;
    expect(customImageFor(strip, 'typing')).toBe(WEBP);
  });
});

describe('loadCustomArtPack', () => {
  async function storePack(factory: IDBFactory, value: unknown) {
    const open = factory.open(CUSTOM_ART_DB, 1);
    open.onupgradeneeded = () => open.result.createObjectStore(CUSTOM_ART_STORE);
    const db = await new Promise<IDBDatabase>((resolve) => (open.onsuccess = () => resolve(open.result)));
    const tx = db.transaction(CUSTOM_ART_STORE, 'readwrite');
    tx.objectStore(CUSTOM_ART_STORE).put(value, CUSTOM_ART_KEY);
    await new Promise((resolve) => (tx.oncomplete = resolve));
    db.close();
  }

  it('reads and validates the active pack', async () => {
    const factory = new IDBFactory();
    await storePack(factory, { mode: 'sprite_strip', frameCount: 3, dataUrls: { all: PNG }, updatedAt: 5 });
    expect(await loadCustomArtPack(factory)).toEqual({ mode: 'sprite_strip', frameCount: 3, dataUrls: { all: PNG }, updatedAt: 5 });
  });

  it('gives none for a fresh database (creating its store), a malformed record, or no IndexedDB', async () => {
    expect(await loadCustomArtPack(new IDBFactory())).toBeNull();
    const factory = new IDBFactory();
    await storePack(factory, { mode: 'sprite_strip', frameCount: 0, dataUrls: { all: PNG } });
    expect(await loadCustomArtPack(factory)).toBeNull();
    expect(await loadCustomArtPack(undefined)).toBeNull();
  });

  it('gives none when the database cannot be opened', async () => {
    const broken = { open: () => { throw new Error('blocked'); } } as unknown as IDBFactory;
    expect(await loadCustomArtPack(broken)).toBeNull();
  });

  it('a second load started while the first runs is the only answer used', async () => {
    const answers: Array<(v: string) => void> = [];
    const loads = latestOnly(() => new Promise<string>((resolve) => answers.push(resolve)));
    const first = loads.run();
    const second = loads.run();
    answers[1]('second');
    answers[0]('first');
    expect([await first, await second]).toEqual([undefined, 'second']);
  });
});
