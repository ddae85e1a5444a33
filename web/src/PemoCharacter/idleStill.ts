// The idle strip's first frame as a picture of its own (the art build writes one per skin, same
// pixels as frame 0 of idle_loop). The idle strip is 24 frames wide and takes its time to arrive
// and decode; this one frame lets the first draw, and with it the window, come as soon as the page
// runs. Its pixels count against the sprite budget while it is kept, and it is let go once the
// strip is resident (a still that arrives after that is closed at once).
import { SpriteAtlasCache } from './SpriteAtlasCache';
import type { SpriteMemoryBudget } from './spriteMemory';

export interface IdleStillOptions<I> {
  budget: SpriteMemoryBudget;
  loader: (key: string) => Promise<I>;
  dispose: (image: I) => void;
  sizeOf: (image: I) => number;
  expectedBytes: () => number;
}

export class IdleStill<I> {
  readonly cache: SpriteAtlasCache<I>;
  private key = '';
  private released = false;

  constructor(private readonly options: IdleStillOptions<I>) {
    this.cache = new SpriteAtlasCache<I>({
      limit: 1, maxConcurrent: 2, budget: options.budget, dispose: options.dispose, sizeOf: options.sizeOf,
      expectedBytesOf: options.expectedBytes, loader: (key) => this.loadUnlessReleased(key),
    });
  }

  // Starts loading the still of `key`; nothing once the strip has been resident.
  show(key: string): void {
    if (this.released) return;
    this.key = key;
    this.cache.pin([key]);
  }

  // Asked for and not yet let go: the caller checks whether the strip is resident.
  get pending(): boolean {
    return this.key !== '' && !this.released;
  }

  // The decoded still to draw in place of the strip's first frame, if it is here.
  sheet(): I | undefined {
    return this.pending && this.cache.has(this.key) ? this.cache.get(this.key) : undefined;
  }

  release(): void {
    this.released = true;
    this.cache.clear();
  }

  private async loadUnlessReleased(key: string): Promise<I> {
    const image = await this.options.loader(key);
    if (!this.released) return image;
    this.options.dispose(image);
    throw new Error('the strip came first');
  }
}
