import { afterEach, describe, expect, it, vi } from 'vitest';
import { loadSpriteSheet } from './sheetLoader';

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
