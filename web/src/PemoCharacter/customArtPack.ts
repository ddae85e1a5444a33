// A user's own pictures in place of the built-in sprites, read from the page's IndexedDB. No page
// of ours writes the record; it is honoured when present, and every failure means no custom art.
export type CustomArtMode = 'sprite_strip' | 'four_pose_sheet' | 'single_portrait';
export type CustomArtPose = 'idle' | 'typing' | 'happy' | 'thinking';

export interface CustomArtPack {
  mode: CustomArtMode;
  frameCount: number;
  dataUrls: Partial<Record<'all' | CustomArtPose, string>>;
  updatedAt: number;
}

export const CUSTOM_ART_DB = 'pemo_custom_art_db';
export const CUSTOM_ART_STORE = 'packs';
export const CUSTOM_ART_KEY = 'active_pack';

const MODE_KEYS: Record<CustomArtMode, readonly ('all' | CustomArtPose)[]> = {
  sprite_strip: ['all'],
  four_pose_sheet: ['idle', 'typing', 'happy', 'thinking'],
  single_portrait: ['idle', 'typing', 'happy', 'thinking'],
};

const IMAGE_DATA_URL = /^data:image\/(png|webp|gif|jpg|jpeg);base64,/i;

const isPlainObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

export function parseCustomArtPack(value: unknown): CustomArtPack | null {
  if (!isPlainObject(value)) return null;
  const mode = value.mode;
  if (typeof mode !== 'string' || !(mode in MODE_KEYS) || !isPlainObject(value.dataUrls)) return null;
  const keys = MODE_KEYS[mode as CustomArtMode];
  const dataUrls: CustomArtPack['dataUrls'] = {};
  for (const key of keys) {
    const url = value.dataUrls[key];
    if (typeof url === 'string' && IMAGE_DATA_URL.test(url)) dataUrls[key] = url;
  }
  if (!dataUrls[keys[0]]) return null;
  let frameCount = 1;
  if (mode === 'sprite_strip') {
    const count = value.frameCount;
    if (typeof count !== 'number' || !Number.isSafeInteger(count) || count < 1 || count > 64) return null;
    frameCount = count;
  }
  const updatedAt = typeof value.updatedAt === 'number' && Number.isFinite(value.updatedAt) ? value.updatedAt : 0;
  return { mode: mode as CustomArtMode, frameCount, dataUrls, updatedAt };
}

function request<T>(req: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error);
  });
}

function openDatabase(factory: IDBFactory): Promise<IDBDatabase> {
  const open = factory.open(CUSTOM_ART_DB, 1);
  open.onupgradeneeded = () => {
    if (!open.result.objectStoreNames.contains(CUSTOM_ART_STORE)) open.result.createObjectStore(CUSTOM_ART_STORE);
  };
  return request(open);
}

export async function loadCustomArtPack(factory: IDBFactory | undefined = globalThis.indexedDB): Promise<CustomArtPack | null> {
  if (!factory) return null;
  try {
    const db = await openDatabase(factory);
    try {
      const store = db.transaction(CUSTOM_ART_STORE, 'readonly').objectStore(CUSTOM_ART_STORE);
      return parseCustomArtPack(await request(store.get(CUSTOM_ART_KEY)));
    } finally {
      db.close();
    }
  } catch {
    return null;
  }
}

// The picture for the current state: the strip, or the state's own pose, else idle.
export function customImageFor(pack: CustomArtPack, state: string): string {
  if (pack.mode === 'sprite_strip') return pack.dataUrls.all!;
  return pack.dataUrls[state as CustomArtPose] ?? pack.dataUrls.idle!;
}

// Only the newest of overlapping loads may deliver its answer.
export function latestOnly<T>(load: () => Promise<T>): { run: () => Promise<T | undefined> } {
  let serial = 0;
  return {
    run: async () => {
      const mine = ++serial;
      const result = await load();
      return mine === serial ? result : undefined;
    },
  };
}
