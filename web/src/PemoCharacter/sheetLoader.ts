// Fetches and decodes one sprite sheet off the drawing path, at the scale it will be drawn: at a
// backing-store ratio of 1 or less a strip is kept at half size, which quarters its memory. An
// engine that cannot decode a blob into a bitmap gets the picture through an image element,
// resized after decoding.
//
// WebKit (the desktop host's engine) decodes a blob or an image element into a bitmap at full size
// whatever size is asked for, and keeps that full-size decode alive behind the bitmap through
// close() and garbage collection alike; a bitmap drawn onto a canvas then gains a copy of its own.
// For a skin's core strips that was some 170 MB of pixels in place of 42. There each sheet is drawn
// at drawing scale onto a canvas kept in memory, straight from an image element whose source is
// then dropped, which lets the full-size picture go.
import { cpuContext2d } from './cpuCanvas';
import { frameCountOfWidth } from './motionCatalogue';
import { type RowBand, visibleRowBand } from './visibleRows';
import { webpSize } from './webpSize';

export interface SpriteSheet {
  image: CanvasImageSource;
  // Width as stored (frames x 360), whatever scale the pixels were decoded at.
  storedWidth: number;
  frameCount: number;
  // Scale of the decoded pixels against the stored ones.
  scale: number;
  // Decoded width; the image holds the decoded rows top to top + rows (the rest are transparent).
  width: number;
  top: number;
  rows: number;
  bytes: number;
  close(): void;
}

export interface SheetLoadOptions {
  // Keep only the band of rows that shows anything (see visibleRows).
  visibleRowsOnly?: boolean;
}

function sheetOf(image: CanvasImageSource, storedWidth: number, decodedWidth: number, decodedHeight: number, close: () => void): SpriteSheet {
  return {
    image,
    storedWidth,
    frameCount: frameCountOfWidth(storedWidth),
    scale: storedWidth > 0 ? decodedWidth / storedWidth : 1,
    width: decodedWidth,
    top: 0,
    rows: decodedHeight,
    bytes: decodedWidth * decodedHeight * 4,
    close,
  };
}

// Our strips are decoded straight to drawing size in one step (the header names the stored size);
// a file whose header cannot be read is decoded at full size and then resized.
async function decodeBitmap(blob: Blob, scale: number): Promise<SpriteSheet> {
  const stored = scale < 1 ? webpSize(new Uint8Array(await blob.slice(0, 30).arrayBuffer())) : null;
  if (stored) {
    const width = Math.max(1, Math.round(stored.width * scale));
    const height = Math.max(1, Math.round(stored.height * scale));
    const bitmap = await createImageBitmap(blob, { resizeWidth: width, resizeHeight: height, resizeQuality: 'high' });
    return sheetOf(bitmap, stored.width, bitmap.width, bitmap.height, () => bitmap.close());
  }
  const full = await createImageBitmap(blob);
  if (scale >= 1) return sheetOf(full, full.width, full.width, full.height, () => full.close());
  const storedWidth = full.width;
  let resized: ImageBitmap;
  try {
    resized = await createImageBitmap(full, {
      resizeWidth: Math.max(1, Math.round(full.width * scale)),
      resizeHeight: Math.max(1, Math.round(full.height * scale)),
      resizeQuality: 'high',
    });
  } finally {
    full.close();
  }
  return sheetOf(resized, storedWidth, resized.width, resized.height, () => resized.close());
}

// The element holds the picture decoded at full size; at a smaller drawing scale it is resized
// into a bitmap, or onto a canvas where the engine cannot (or should not), and the element is let go.
async function atScale(image: HTMLImageElement, scale: number, bitmaps: boolean): Promise<SpriteSheet> {
  const [storedWidth, storedHeight] = [image.naturalWidth, image.naturalHeight];
  const width = Math.max(1, Math.round(storedWidth * scale));
  const height = Math.max(1, Math.round(storedHeight * scale));
  if (bitmaps && (scale >= 1 || width >= storedWidth)) return sheetOf(image, storedWidth, storedWidth, storedHeight, () => undefined);
  const bitmap = bitmaps ? await resizedBitmap(image, width, height) : null;
  if (bitmap) {
    releaseElement(image);
    return sheetOf(bitmap, storedWidth, width, height, () => bitmap.close());
  }
  return onCanvas(image, storedWidth, width, height);
}

async function resizedBitmap(image: HTMLImageElement, width: number, height: number): Promise<ImageBitmap | null> {
  try {
    const bitmap = await createImageBitmap(image, { resizeWidth: width, resizeHeight: height, resizeQuality: 'high' });
    if (bitmap.width === width && bitmap.height === height) return bitmap;
    bitmap.close();
  } catch {
    // no resizing bitmaps here: a canvas does it
  }
  return null;
}

function onCanvas(image: HTMLImageElement, storedWidth: number, width: number, height: number): SpriteSheet {
  const canvas = image.ownerDocument.createElement('canvas');
  [canvas.width, canvas.height] = [width, height];
  const ctx = cpuContext2d(canvas);
  if (!ctx) return sheetOf(image, storedWidth, storedWidth, image.naturalHeight, () => undefined);
  ctx.imageSmoothingQuality = 'high';
  ctx.drawImage(image, 0, 0, width, height);
  releaseElement(image);
  return sheetOf(canvas, storedWidth, width, height, () => releaseCanvas(canvas));
}

function releaseCanvas(canvas: HTMLCanvasElement): void {
  [canvas.width, canvas.height] = [0, 0];
}

interface ReadableCanvas {
  canvas: HTMLCanvasElement;
  ctx: CanvasRenderingContext2D;
  // A copy made only to read the pixels, let go once read.
  scratch: boolean;
}

function readableCanvasOf(sheet: SpriteSheet): ReadableCanvas | null {
  if (sheet.image instanceof HTMLCanvasElement) {
    const ctx = cpuContext2d(sheet.image);
    return ctx ? { canvas: sheet.image, ctx, scratch: false } : null;
  }
  const canvas = document.createElement('canvas');
  [canvas.width, canvas.height] = [sheet.width, sheet.rows];
  const ctx = cpuContext2d(canvas);
  if (!ctx) return null;
  ctx.drawImage(sheet.image, 0, 0, sheet.width, sheet.rows);
  return { canvas, ctx, scratch: true };
}

// The band copied 1:1 onto a canvas of its own; the whole sheet is let go.
function onBand(sheet: SpriteSheet, source: HTMLCanvasElement, band: RowBand): SpriteSheet | null {
  const canvas = document.createElement('canvas');
  [canvas.width, canvas.height] = [sheet.width, band.rows];
  const ctx = cpuContext2d(canvas);
  if (!ctx) return null;
  ctx.drawImage(source, 0, band.top, sheet.width, band.rows, 0, 0, sheet.width, band.rows);
  closeSheet(sheet);
  return { ...sheet, image: canvas, top: band.top, rows: band.rows, bytes: sheet.width * band.rows * 4, close: () => releaseCanvas(canvas) };
}

function keptToVisibleRows(sheet: SpriteSheet): SpriteSheet {
  if (typeof document === 'undefined') return sheet;
  const readable = readableCanvasOf(sheet);
  if (!readable) return sheet;
  const { canvas, ctx, scratch } = readable;
  try {
    const band = visibleRowBand((top, rows) => ctx.getImageData(0, top, sheet.width, rows).data, sheet.rows);
    return band.rows < sheet.rows ? onBand(sheet, canvas, band) ?? sheet : sheet;
  } catch {
    // pixels this page may not read stay whole
    return sheet;
  } finally {
    if (scratch) releaseCanvas(canvas);
  }
}

function releaseElement(image: HTMLImageElement): void {
  image.removeAttribute('src');
}

function loadImageElement(key: string, scale: number, bitmaps: boolean): Promise<SpriteSheet> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.decoding = 'async';
    image.onload = () => {
      image.onload = image.onerror = null;
      const done = () => atScale(image, scale, bitmaps).then(resolve, reject);
      if (typeof image.decode === 'function') image.decode().then(done, done);
      else done();
    };
    image.onerror = () => reject(new Error('Atlas unavailable'));
    image.src = key;
  });
}

// Resolves in a task of its own. A sheet is asked for inside an animation frame, and starting a
// fetch or an image load there costs that frame a millisecond or more; the load can as well start
// once the frame is done. A message, not a timer: timers are throttled in hidden pages and held by
// test clocks, and a load must not wait for either.
function nextTask(): Promise<void> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

// Whether this engine's bitmaps keep their full-size decode (see above): WebKit proper, not the
// engines that still name it in their user agent.
export function bitmapsKeepFullDecode(userAgent: string): boolean {
  return /AppleWebKit\//.test(userAgent) && !/Chrom(e|ium)\/|Edg\//.test(userAgent);
}

// WebKit decodes an image element on a thread of its own, and each such thread keeps the memory of
// its full-size decodes in an allocation arena of its own: three strips decoded at once left some
// 65 MB more behind than the same strips decoded one after another, which took no longer. There
// the element loads take turns in the order they were asked for (the first frame's still before
// the strips); a load that fails passes the turn on.
let elementTurn: Promise<unknown> = Promise.resolve();

function inTurn<T>(load: () => Promise<T>): Promise<T> {
  const result = elementTurn.then(load);
  elementTurn = result.catch(() => undefined);
  return result;
}

export function loadSpriteSheet(key: string, scale: number, options: SheetLoadOptions = {}): Promise<SpriteSheet> {
  const kept = (sheet: SpriteSheet) => (options.visibleRowsOnly ? keptToVisibleRows(sheet) : sheet);
  const bitmaps = typeof navigator === 'undefined' || !bitmapsKeepFullDecode(navigator.userAgent);
  if (bitmaps) return loadThroughBitmaps(key, scale).then(kept);
  // The turn is taken now: tasks of different message channels may run in any order.
  return inTurn(async () => {
    await nextTask();
    return kept(await loadImageElement(key, scale, false));
  });
}

async function loadThroughBitmaps(key: string, scale: number): Promise<SpriteSheet> {
  await nextTask();
  if (!key.startsWith('data:') && typeof fetch === 'function' && typeof createImageBitmap === 'function') {
    try {
      const response = await fetch(key, { cache: 'force-cache' });
      if (!response.ok) throw new Error(`status ${response.status}`);
      return await decodeBitmap(await response.blob(), scale);
    } catch {
      // a refusing decoder or a failed fetch: the image element has its own try
    }
  }
  return loadImageElement(key, scale, true);
}

export function closeSheet(sheet: SpriteSheet): void {
  try {
    sheet.close();
  } catch {
    // already closed
  }
}
