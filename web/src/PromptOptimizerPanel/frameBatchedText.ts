// Coalesces a stream of whole-text updates to at most one per animation frame: a long answer
// arriving in thousands of deltas would otherwise render, lay out and copy its growing text
// thousands of times.
export class FrameBatchedText {
  private pending: string | null = null;
  private frame: number | null = null;

  constructor(private readonly apply: (text: string) => void) {}

  push(text: string): void {
    this.pending = text;
    if (this.frame === null) this.frame = requestAnimationFrame(() => this.flush());
  }

  // Shows the latest text now (a failed request keeps what arrived).
  flush(): void {
    const text = this.pending;
    this.cancel();
    if (text !== null) this.apply(text);
  }

  // Drops what waits (the finished text replaces it).
  cancel(): void {
    if (this.frame !== null) cancelAnimationFrame(this.frame);
    this.frame = null;
    this.pending = null;
  }
}
