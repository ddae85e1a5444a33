// Keeps decoded sprite sheets ready for the renderer, which asks for a sheet every frame and never
// waits: it pins the sheets that must stay, prewarms the rest in the background, bounds the loads
// in flight, evicts the least recently used unpinned sheet and remembers sheets that failed.
//
// Decoded sheets are large (a skin is ~500 MB as pixels), so every cache of one renderer shares a
// byte budget: background loads start only if they fit (waiting for loads in flight, which are
// reckoned at their expected size, to settle), and a load a frame asks for evicts the
// least recently used ready sheets until it fits (or, with only pinned ones left, loads anyway).
import type { SpriteMemoryBudget } from './spriteMemory';

export interface SpriteAtlasCacheOptions<I> {
  limit: number;
  loader: (key: string) => Promise<I>;
  maxConcurrent?: number;
  dispose?: (image: I) => void;
  budget?: SpriteMemoryBudget;
  sizeOf?: (image: I) => number;
  expectedBytesOf?: (key: string) => number;
}

export class SpriteAtlasCache<I> {
  readonly limit: number;
  readonly maxConcurrent: number;
  readonly pinnedKeys = new Set<string>();
  readonly pinned = new Map<string, I>();
  readonly ready = new Map<string, I>(); // insertion order = least recently used first
  readonly loading = new Set<string>();
  readonly prewarmQueue: string[] = [];
  readonly failed = new Set<string>();
  private readonly loader: (key: string) => Promise<I>;
  private readonly dispose?: (image: I) => void;
  private readonly budget?: SpriteMemoryBudget;
  private readonly sizeOf: (image: I) => number;
  private readonly expectedBytesOf: (key: string) => number;
  private readonly residentBytes = new Map<string, number>();
  private readonly loadingBytes = new Map<string, number>();

  constructor(options: SpriteAtlasCacheOptions<I>) {
    this.limit = Math.max(1, options.limit);
    this.maxConcurrent = Math.max(2, options.maxConcurrent ?? 4);
    this.loader = options.loader;
    this.dispose = options.dispose;
    this.budget = options.budget;
    this.sizeOf = options.sizeOf ?? (() => 0);
    this.expectedBytesOf = options.expectedBytesOf ?? (() => 0);
    this.budget?.register(this);
  }

  get size(): number {
    return this.ready.size;
  }

  get totalResidentSize(): number {
    return this.pinned.size + this.ready.size;
  }

  // Bytes this cache holds against the budget: resident sheets plus the expected size of loads.
  get countedBytes(): number {
    let total = 0;
    for (const bytes of this.residentBytes.values()) total += bytes;
    for (const bytes of this.loadingBytes.values()) total += bytes;
    return total;
  }

  has(key: string): boolean {
    return key !== '' && (this.pinned.has(key) || this.ready.has(key));
  }

  get(key: string): I | undefined {
    if (key === '') return undefined;
    const pinned = this.pinned.get(key);
    if (pinned !== undefined) return pinned;
    const ready = this.ready.get(key);
    if (ready !== undefined) {
      this.ready.delete(key);
      this.ready.set(key, ready);
      return ready;
    }
    if (this.loading.has(key) || this.failed.has(key)) return undefined;
    if (this.loading.size >= this.maxConcurrent) {
      this.enqueuePrewarm(key, true);
      return undefined;
    }
    this.removeFromQueue(key);
    this.evictUntilFits(this.expectedBytesOf(key));
    this.startLoad(key);
    return undefined;
  }

  pin(keys: readonly string[]): void {
    for (const key of keys) {
      if (key === '') continue;
      this.pinnedKeys.add(key);
      const ready = this.ready.get(key);
      if (ready !== undefined) {
        this.ready.delete(key);
        this.pinned.set(key, ready);
      } else if (!this.pinned.has(key) && !this.loading.has(key) && !this.failed.has(key)) {
        if (!this.prewarmQueue.includes(key)) this.prewarmQueue.push(key);
      }
    }
    this.pumpPrewarm();
  }

  prewarm(keys: readonly string[]): void {
    for (const key of keys) {
      if (key === '' || this.has(key) || this.loading.has(key) || this.failed.has(key)) continue;
      if (!this.prewarmQueue.includes(key)) this.prewarmQueue.push(key);
    }
    this.pumpPrewarm();
  }

  clear(): void {
    for (const image of this.pinned.values()) this.dispose?.(image);
    for (const image of this.ready.values()) this.dispose?.(image);
    this.pinnedKeys.clear();
    this.pinned.clear();
    this.ready.clear();
    this.residentBytes.clear();
    this.prewarmQueue.length = 0;
    this.failed.clear();
  }

  enqueuePrewarm(key: string, urgent: boolean): void {
    const at = this.prewarmQueue.indexOf(key);
    if (at >= 0) {
      if (!urgent) return;
      this.prewarmQueue.splice(at, 1);
    }
    if (urgent) this.prewarmQueue.unshift(key);
    else this.prewarmQueue.push(key);
  }

  // Keeps one load slot free for a sheet a frame asks for.
  pumpPrewarm(): void {
    const slots = Math.max(1, this.maxConcurrent - 1);
    while (this.loading.size < slots && this.prewarmQueue.length > 0) {
      const key = this.prewarmQueue.shift()!;
      if (this.has(key) || this.loading.has(key) || this.failed.has(key)) continue;
      if (!this.fits(this.expectedBytesOf(key))) {
        // Loads in flight are reckoned at their expected size and may settle smaller (a strip
        // keeps only its visible rows): the key waits for them, first in the queue. With none in
        // flight it is too big for the budget: a frame that needs it will load it on demand.
        if (this.loading.size > 0) {
          this.prewarmQueue.unshift(key);
          return;
        }
        this.pinnedKeys.delete(key);
        continue;
      }
      this.startLoad(key);
    }
  }

  startLoad(key: string): void {
    this.loading.add(key);
    this.loadingBytes.set(key, this.expectedBytesOf(key));
    this.loader(key).then(
      (image) => this.store(key, image),
      () => this.failed.add(key),
    ).finally(() => {
      this.loading.delete(key);
      this.loadingBytes.delete(key);
      this.pumpPrewarm();
    });
  }

  private store(key: string, image: I): void {
    if (this.pinnedKeys.has(key)) {
      this.pinned.set(key, image);
    } else {
      if (this.ready.size >= this.limit) this.evictOldest();
      this.ready.set(key, image);
    }
    this.residentBytes.set(key, this.sizeOf(image));
  }

  private fits(bytes: number): boolean {
    return !this.budget || this.budget.usedBytes() + bytes <= this.budget.limitBytes;
  }

  private evictUntilFits(bytes: number): void {
    while (!this.fits(bytes) && this.ready.size > 0) this.evictOldest();
  }

  private evictOldest(): void {
    const [key, image] = this.ready.entries().next().value as [string, I];
    this.ready.delete(key);
    this.residentBytes.delete(key);
    this.dispose?.(image);
  }

  private removeFromQueue(key: string): void {
    const at = this.prewarmQueue.indexOf(key);
    if (at >= 0) this.prewarmQueue.splice(at, 1);
  }
}
