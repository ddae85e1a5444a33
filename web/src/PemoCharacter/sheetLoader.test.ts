import { afterEach, describe, expect, it, vi } from 'vitest';
import { bitmapsKeepFullDecode, loadSpriteSheet } from './sheetLoader';

// An extended WebP header naming a strip of 3 frames (1080 x 440).
function stripHeader(): Uint8Array<ArrayBuffer> {
  const header = new Uint8Array(30);
  header.set([...'RIFF'].map((c) => c.charCodeAt(0)), 0);
  header.set([...'WEBPVP8X'].map((c) => c.charCodeAt(0)), 8);
  header.set([0x37, 0x04, 0x00, 0xb7, 0x01, 0x00], 24);
  return header;
}

function stubDecoder() {
  const fetch = vi.fn(async () => new Response(new Blob([stripHeader()])));
  const decode = vi.fn(async (_blob: Blob, options?: ImageBitmapOptions) => ({
    width: options?.resizeWidth ?? 1080, height: options?.resizeHeight ?? 440, close: vi.fn(),
  }));
  vi.stubGlobal('fetch', fetch);
  vi.stubGlobal('createImageBitmap', decode);
  return { fetch, decode };
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('loadSpriteSheet', () => {
  it('starts fetching only after the task that asked for the sheet (an animation frame) has ended', async () => {
    const { fetch } = stubDecoder();
    const loading = loadSpriteSheet('/sprites/idle_loop.webp', 0.5);
    expect(fetch).not.toHaveBeenCalled();
    // Not merely deferred to the microtasks that still run inside the asking frame.
    for (let i = 0; i < 10; i++) await Promise.resolve();
    expect(fetch).not.toHaveBeenCalled();
    await loading;
    expect(fetch).toHaveBeenCalledTimes(1);
    expect(fetch).toHaveBeenCalledWith('/sprites/idle_loop.webp', { cache: 'force-cache' });
  });

  it('still decodes straight to the drawing scale once started', async () => {
    const { decode } = stubDecoder();
    const sheet = await loadSpriteSheet('/sprites/idle_loop.webp', 0.5);
    expect(decode).toHaveBeenCalledTimes(1);
    expect(decode.mock.calls[0][1]).toMatchObject({ resizeWidth: 540, resizeHeight: 220 });
    expect(sheet).toMatchObject({ storedWidth: 1080, frameCount: 3, scale: 0.5, bytes: 540 * 220 * 4 });
  });
});

const WEBKIT_GTK = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/18.0 Safari/605.1.15';

describe('bitmapsKeepFullDecode', () => {
  it.each([
    ['WebKitGTK', WEBKIT_GTK, true],
    ['Safari', 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_5) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.5 Safari/605.1.15', true],
    ['Chrome', 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/131.0.0.0 Safari/537.36', false],
    ['headless Chromium', 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) HeadlessChrome/131.0.0.0 Safari/537.36', false],
    ['Edge', 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/131.0.0.0 Safari/537.36 Edg/131.0.0.0', false],
    ['Firefox', 'Mozilla/5.0 (X11; Linux x86_64; rv:128.0) Gecko/20100101 Firefox/128.0', false],
    ['no user agent', '', false],
  ])('%s: %s', (_name, userAgent, expected) => {
    expect(bitmapsKeepFullDecode(userAgent)).toBe(expected);
  });
});

// An image element that loads a 1080 x 440 strip (at once, or when the test says), and the canvases
// made beside it.
function stubImageElement({ loadAtOnce = true, createCanvas = undefined as (() => FakeCanvas) | undefined } = {}) {
  const canvases: { width: number; height: number; drawImage: ReturnType<typeof vi.fn> }[] = [];
  const images: FakeImage[] = [];
  class FakeImage {
    naturalWidth = 0;
    naturalHeight = 0;
    decoding = '';
    onload: (() => void) | null = null;
    onerror: (() => void) | null = null;
    removeAttribute = vi.fn();
    decode = vi.fn(async () => undefined);
    ownerDocument = {
      createElement: () => {
        if (createCanvas) return createCanvas();
        const drawImage = vi.fn();
        const canvas = { width: 0, height: 0, drawImage, getContext: () => ({ drawImage, imageSmoothingQuality: '' }) };
        canvases.push(canvas);
        return canvas;
      },
    };
    constructor() {
      images.push(this);
    }
    key = '';
    set src(key: string) {
      this.key = key;
      if (loadAtOnce) queueMicrotask(() => this.finish());
    }
    finish() {
      [this.naturalWidth, this.naturalHeight] = [1080, 440];
      this.onload?.();
    }
    fail() {
      this.onerror?.();
    }
  }
  vi.stubGlobal('Image', FakeImage);
  return { canvases, images };
}

describe('loadSpriteSheet where bitmaps keep their full-size decode', () => {
  it.each([
    ['half size', 0.5, 540, 220],
    ['stored size', 1, 1080, 440],
  ])('draws the strip at %s onto a canvas and lets the element go, without fetching or making bitmaps', async (_name, scale, width, height) => {
    vi.stubGlobal('navigator', { userAgent: WEBKIT_GTK });
    const { fetch, decode } = stubDecoder();
    const { canvases, images } = stubImageElement();
    const sheet = await loadSpriteSheet('/sprites/idle_loop.webp', scale);
    expect(fetch).not.toHaveBeenCalled();
    expect(decode).not.toHaveBeenCalled();
    expect(canvases).toHaveLength(1);
    const [canvas] = canvases;
    expect([canvas.width, canvas.height]).toEqual([width, height]);
    expect(canvas.drawImage).toHaveBeenCalledWith(images[0], 0, 0, width, height);
    expect(images[0].removeAttribute).toHaveBeenCalledWith('src');
    expect(sheet).toMatchObject({ image: canvas, storedWidth: 1080, frameCount: 3, scale, bytes: width * height * 4 });
    sheet.close();
    expect([canvas.width, canvas.height]).toEqual([0, 0]);
  });
});

async function settle(): Promise<void> {
  for (let i = 0; i < 5; i++) await new Promise((resolve) => setTimeout(resolve, 0));
}

describe('loadSpriteSheet where bitmaps keep their full-size decode, several at once', () => {
  it('loads one element at a time, the next once the one before is on its canvas or has failed', async () => {
    vi.stubGlobal('navigator', { userAgent: WEBKIT_GTK });
    stubDecoder();
    const { canvases, images } = stubImageElement({ loadAtOnce: false });
    const first = loadSpriteSheet('/sprites/idle_loop.webp', 0.5);
    const second = loadSpriteSheet('/sprites/typing_loop.webp', 0.5);
    const third = loadSpriteSheet('/sprites/typing_end.webp', 0.5);
    await settle();
    expect(images.map((image) => image.key)).toEqual(['/sprites/idle_loop.webp']);
    images[0].fail();
    await expect(first).rejects.toThrow();
    await settle();
    expect(images.map((image) => image.key)).toEqual(['/sprites/idle_loop.webp', '/sprites/typing_loop.webp']);
    images[1].finish();
    expect(await second).toMatchObject({ image: canvases[0], bytes: 540 * 220 * 4 });
    await settle();
    expect(images).toHaveLength(3);
    images[2].finish();
    expect(await third).toMatchObject({ image: canvases[1] });
  });
});

// Message tasks of different channels run in the reverse order of their posting here (an engine
// may run them in any order).
function stubReversingChannels() {
  const posted: Array<() => void> = [];
  class ReversingChannel {
    port1 = { onmessage: null as (() => void) | null, close: () => undefined };
    port2 = {
      postMessage: () => {
        posted.push(() => this.port1.onmessage?.());
        if (posted.length === 1) {
          setTimeout(() => {
            for (const deliver of posted.splice(0).reverse()) deliver();
          }, 0);
        }
      },
    };
  }
  vi.stubGlobal('MessageChannel', ReversingChannel);
}

describe('loadSpriteSheet where bitmaps keep their full-size decode, in the order asked', () => {
  it('gives the turns in the order the sheets were asked for, whatever order the tasks run in', async () => {
    vi.stubGlobal('navigator', { userAgent: WEBKIT_GTK });
    stubDecoder();
    stubReversingChannels();
    const { images } = stubImageElement();
    const keys = ['/first-frames/classic.webp', '/sprites/companion_faces.webp', '/sprites/idle_loop.webp'];
    await Promise.all(keys.map((key) => loadSpriteSheet(key, 0.5)));
    expect(images.map((image) => image.key)).toEqual(keys);
  });
});

// Canvases whose pixels are modelled as the set of rows that show anything: the first canvas made
// holds the decoded strip, whose rows 0-101 show the fox (a perched strip at half size).
class FakeCanvas {
  width = 0;
  height = 0;
  visible = new Set<number>();
  drawImage = vi.fn((source: unknown, ...rect: number[]) => {
    if (source instanceof FakeCanvas) {
      const [, sy, , sh, , dy] = rect;
      for (const row of source.visible) if (row >= sy && row < sy + sh) this.visible.add(row - sy + dy);
    } else {
      for (let row = 0; row <= 101; row++) this.visible.add(row);
    }
  });
  getImageData = vi.fn((_x: number, top: number, width: number, rows: number) => {
    const data = new Uint8ClampedArray(width * rows * 4);
    for (let row = top; row < top + rows; row++) if (this.visible.has(row)) data[((row - top) * width + width - 1) * 4 + 3] = 255;
    return { data };
  });
  getContext = () => this;
}

function stubCanvases() {
  const canvases: FakeCanvas[] = [];
  const createCanvas = () => {
    const canvas = new FakeCanvas();
    canvases.push(canvas);
    return canvas;
  };
  vi.stubGlobal('HTMLCanvasElement', FakeCanvas);
  vi.stubGlobal('document', { createElement: createCanvas });
  return { canvases, createCanvas };
}

describe('loadSpriteSheet keeping only the visible rows', () => {
  it('moves the band of rows that shows anything onto a canvas of its own and lets the whole strip go', async () => {
    vi.stubGlobal('navigator', { userAgent: WEBKIT_GTK });
    stubDecoder();
    const { canvases, createCanvas } = stubCanvases();
    stubImageElement({ createCanvas });
    const sheet = await loadSpriteSheet('/sprites/peeking_loop.webp', 0.5, { visibleRowsOnly: true });
    expect(canvases).toHaveLength(2);
    const [whole, band] = canvases;
    expect([whole.width, whole.height]).toEqual([0, 0]);
    expect([band.width, band.height]).toEqual([540, 112]);
    expect(band.drawImage).toHaveBeenCalledWith(whole, 0, 0, 540, 112, 0, 0, 540, 112);
    expect([...band.visible].sort((a, b) => a - b)).toEqual([...Array(102).keys()]);
    expect(sheet).toMatchObject({ image: band, width: 540, top: 0, rows: 112, bytes: 540 * 112 * 4, scale: 0.5, frameCount: 3 });
    sheet.close();
    expect([band.width, band.height]).toEqual([0, 0]);
  });

  it('keeps the whole strip where it was not asked to', async () => {
    vi.stubGlobal('navigator', { userAgent: WEBKIT_GTK });
    stubDecoder();
    const { canvases, createCanvas } = stubCanvases();
    stubImageElement({ createCanvas });
    const sheet = await loadSpriteSheet('/sprites/peeking_loop.webp', 0.5);
    expect(canvases).toHaveLength(1);
    expect(sheet).toMatchObject({ image: canvases[0], top: 0, rows: 220, bytes: 540 * 220 * 4 });
  });

  it('reads a decoded bitmap through a scratch canvas that is let go, and closes the bitmap', async () => {
    const { decode } = stubDecoder();
    const { canvases } = stubCanvases();
    const sheet = await loadSpriteSheet('/sprites/peeking_loop.webp', 0.5, { visibleRowsOnly: true });
    const bitmap = await decode.mock.results[0].value;
    expect(bitmap.close).toHaveBeenCalled();
    const [scratch, band] = canvases;
    expect([scratch.width, scratch.height]).toEqual([0, 0]);
    expect(sheet).toMatchObject({ image: band, top: 0, rows: 112 });
  });
});
