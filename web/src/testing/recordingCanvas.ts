// A 2D context stand-in for Node tests of code-drawn shapes: it follows the transform stack and
// records every fill and stroke with the points of its path in stage units (arcs and ellipses
// sampled along the curve), so a test can ask where something was drawn and in which colour.

export interface Mark {
  kind: 'fill' | 'stroke' | 'text';
  style: string;
  alpha: number;
  points: Array<[number, number]>;
}

type Matrix = [number, number, number, number, number, number];

export class RecordingContext {
  readonly marks: Mark[] = [];
  fillStyle: unknown = '#000000';
  strokeStyle: unknown = '#000000';
  globalAlpha = 1;
  lineWidth = 1;
  lineCap = 'butt';
  lineJoin = 'miter';
  font = '';
  textAlign = 'start';
  textBaseline = 'alphabetic';
  private matrix: Matrix = [1, 0, 0, 1, 0, 0];
  private readonly stack: Array<{ matrix: Matrix; alpha: number }> = [];
  private path: Array<[number, number]> = [];

  asContext(): CanvasRenderingContext2D {
    return this as unknown as CanvasRenderingContext2D;
  }

  save(): void {
    this.stack.push({ matrix: [...this.matrix], alpha: this.globalAlpha });
  }

  restore(): void {
    const top = this.stack.pop();
    if (top) [this.matrix, this.globalAlpha] = [top.matrix, top.alpha];
  }

  translate(x: number, y: number): void {
    this.transform(1, 0, 0, 1, x, y);
  }

  rotate(angle: number): void {
    const [c, s] = [Math.cos(angle), Math.sin(angle)];
    this.transform(c, s, -s, c, 0, 0);
  }

  scale(x: number, y: number): void {
    this.transform(x, 0, 0, y, 0, 0);
  }

  transform(a: number, b: number, c: number, d: number, e: number, f: number): void {
    const [A, B, C, D, E, F] = this.matrix;
    this.matrix = [A * a + C * b, B * a + D * b, A * c + C * d, B * c + D * d, A * e + C * f + E, B * e + D * f + F];
  }

  setTransform(a: number, b: number, c: number, d: number, e: number, f: number): void {
    this.matrix = [a, b, c, d, e, f];
  }

  beginPath(): void {
    this.path = [];
  }

  closePath(): void {}

  moveTo(x: number, y: number): void {
    this.add(x, y);
  }

  lineTo(x: number, y: number): void {
    this.add(x, y);
  }

  quadraticCurveTo(cx: number, cy: number, x: number, y: number): void {
    this.add(cx, cy);
    this.add(x, y);
  }

  bezierCurveTo(c1x: number, c1y: number, c2x: number, c2y: number, x: number, y: number): void {
    this.add(c1x, c1y);
    this.add(c2x, c2y);
    this.add(x, y);
  }

  arcTo(x1: number, y1: number, x2: number, y2: number): void {
    this.add(x1, y1);
    this.add(x2, y2);
  }

  arc(x: number, y: number, r: number, start = 0, end = Math.PI * 2): void {
    this.ellipse(x, y, r, r, 0, start, end);
  }

  // Sampled along the curve, so a turned or partial ellipse records where it really goes.
  ellipse(x: number, y: number, rx: number, ry: number, rotation = 0, start = 0, end = Math.PI * 2): void {
    const [c, s] = [Math.cos(rotation), Math.sin(rotation)];
    for (let i = 0; i <= 32; i++) {
      const a = start + ((end - start) * i) / 32;
      const [ex, ey] = [rx * Math.cos(a), ry * Math.sin(a)];
      this.add(x + ex * c - ey * s, y + ex * s + ey * c);
    }
  }

  rect(x: number, y: number, w: number, h: number): void {
    for (const [px, py] of [[x, y], [x + w, y], [x + w, y + h], [x, y + h]]) this.add(px, py);
  }

  fill(): void {
    this.mark('fill', this.fillStyle);
  }

  stroke(): void {
    this.mark('stroke', this.strokeStyle);
  }

  fillRect(x: number, y: number, w: number, h: number): void {
    this.beginPath();
    this.rect(x, y, w, h);
    this.fill();
    this.beginPath();
  }

  fillText(_text: string, x: number, y: number): void {
    this.path = [];
    this.add(x, y);
    this.mark('text', this.fillStyle);
  }

  clip(): void {}

  setLineDash(): void {}

  createLinearGradient(): CanvasGradient {
    return { addColorStop() {} };
  }

  createRadialGradient(): CanvasGradient {
    return { addColorStop() {} };
  }

  private add(x: number, y: number): void {
    const [a, b, c, d, e, f] = this.matrix;
    this.path.push([a * x + c * y + e, b * x + d * y + f]);
  }

  private mark(kind: Mark['kind'], style: unknown): void {
    this.marks.push({ kind, style: typeof style === 'string' ? style : 'gradient', alpha: this.globalAlpha, points: [...this.path] });
  }
}

export function boundsOf(marks: readonly Mark[]): { left: number; top: number; right: number; bottom: number } {
  const points = marks.flatMap((m) => m.points);
  const xs = points.map(([x]) => x);
  const ys = points.map(([, y]) => y);
  return { left: Math.min(...xs), top: Math.min(...ys), right: Math.max(...xs), bottom: Math.max(...ys) };
}
