// Page-side helpers shared by the character checks, the gallery and the benchmark: functions
// handed to `page.evaluate` or `addInitScript`, so each is self-contained.

// Counts decoded sprite bitmaps (live count and bytes, w x h x 4), as the renderer's sprite
// memory does, by wrapping `createImageBitmap` and `ImageBitmap.close`.
export function countBitmaps() {
  const original = window.createImageBitmap.bind(window);
  const state = { decoded: 0, live: 0, bytes: 0, peakBytes: 0, decodedBytes: 0 };
  const counted = new WeakSet();
  window.__bitmaps = state;
  window.createImageBitmap = async (...args) => {
    const bitmap = await original(...args);
    counted.add(bitmap);
    state.decoded++;
    state.live++;
    state.bytes += bitmap.width * bitmap.height * 4;
    state.decodedBytes += bitmap.width * bitmap.height * 4;
    state.peakBytes = Math.max(state.peakBytes, state.bytes);
    return bitmap;
  };
  const close = ImageBitmap.prototype.close;
  ImageBitmap.prototype.close = function closeCounted() {
    if (counted.has(this)) {
      counted.delete(this);
      state.live--;
      state.bytes -= this.width * this.height * 4;
    }
    return close.call(this);
  };
}

// Records every change of a stage canvas's `data-clip` with the page's clock.
export function recordClips(cell) {
  const canvas = document.querySelector(`.stage-cell[data-cell="${cell}"] canvas`);
  const history = [{ t: performance.now(), clip: canvas.dataset.clip ?? null }];
  new MutationObserver(() => history.push({ t: performance.now(), clip: canvas.dataset.clip ?? null })).observe(canvas, {
    attributes: true, attributeFilter: ['data-clip'],
  });
  window.__clips = window.__clips ?? {};
  window.__clips[cell] = history;
}

// The RGBA pixels of a stage canvas inside a stage-unit rectangle, with its backing-store ratio.
export function stagePixels([cell, x, y, w, h]) {
  const canvas = document.querySelector(`.stage-cell[data-cell="${cell}"] canvas`);
  const d = canvas.width / 180;
  const data = canvas.getContext('2d').getImageData(Math.round(x * d), Math.round(y * d), Math.round(w * d), Math.round(h * d)).data;
  return Array.from(data);
}

// Counts how often the character canvases are cleared, that is, drawn anew.
export function countDraws() {
  window.__draws = 0;
  const clear = CanvasRenderingContext2D.prototype.clearRect;
  CanvasRenderingContext2D.prototype.clearRect = function countedClear(...args) {
    if (this.canvas.classList?.contains('pemo-character-canvas')) window.__draws++;
    return clear.apply(this, args);
  };
}

// How many pixels of a stage canvas are painted at all.
export function paintedCount(cell) {
  const canvas = document.querySelector(`.stage-cell[data-cell="${cell}"] canvas`);
  const data = canvas?.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data ?? [];
  let painted = 0;
  for (let i = 3; i < data.length; i += 4) if (data[i] > 0) painted++;
  return painted;
}

// For each stage: its clip, the painted pixels below the rim (y 178.5 on) and above it.
export function rimCounts(cells) {
  return cells.map((cell) => {
    const canvas = document.querySelector(`.stage-cell[data-cell="${cell}"] canvas`);
    const d = canvas.width / 180;
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const rim = Math.round(178.5 * d) * canvas.width * 4;
    let above = 0;
    let below = 0;
    for (let i = 3; i < data.length; i += 4) if (data[i] > 0) i < rim ? above++ : below++;
    return { clip: canvas.dataset.clip, above, below };
  });
}

// Makes `createImageBitmap` refuse blobs, as WebKitGTK does for our WebP strips.
export function refuseBlobBitmaps() {
  const counted = window.createImageBitmap;
  window.createImageBitmap = (source, ...rest) =>
    source instanceof Blob ? Promise.reject(new DOMException('Cannot decode the data', 'InvalidStateError')) : counted(source, ...rest);
}
