// The character's canvases are small (the 180 x 220 stage at most three times over, a face tile, a
// resized strip) and redrawn up to 60 times a second from bitmaps, so they are kept in memory and
// drawn by the CPU. Backed by a GPU context instead, every frame flushes that context and uploads
// or reads back pixels, and where there is no GPU (WebKitGTK on a virtual display, many plain
// desktops) it all runs through software GL: WebKitGTK's web process took 15-19 % of a core in
// quiet idle that way, 11-12 % this way.
// `willReadFrequently` is how a page asks an engine for a canvas kept in memory.
export function cpuContext2d(canvas: HTMLCanvasElement): CanvasRenderingContext2D | null {
  return canvas.getContext('2d', { willReadFrequently: true });
}
