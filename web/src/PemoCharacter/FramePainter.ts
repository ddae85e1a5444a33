// Paints one sprite frame on the stage with its face tile (masked where a paw or a cup covers the
// face), the nod and ear gestures, their marks, and the emotion badge when no tile can be drawn.
import { cpuContext2d } from './cpuCanvas';
import { faceLayout, layoutEntryOf, moodIndexOf } from './headAnchors';
import type { SpriteSheet } from './sheetLoader';

export type Gesture = 'nod' | 'ear' | 'spark' | 'still';

export interface PaintRequest {
  sheet: SpriteSheet;
  frame: number;
  clip: string | null;
  perched: boolean;
  expression: string | null;
  faceSheet: SpriteSheet | null;
  gesture: Gesture | null;
  amount: number;
  steady: boolean;
  gazeX: number;
  gazeY: number;
}

const STAGE_W = 180;
const STAGE_H = 220;
const TILE_PX_W = 104;
const TILE_PX_H = 62;

const BADGES: Record<string, { ink: string; fill: string | null; path: string }> = {
  calm: { ink: '#30736B', fill: '#B5E8D7', path: 'M-5 3C-6 -2 -1 -6 6 -5C4 2 1 6 -5 3ZM-4 3L2 -2' },
  curious: { ink: '#84501F', fill: null, path: 'M-4 -3C-4 -8 5 -8 5 -3C5 0 0 0 0 3M0 6L0 6.4' },
  playful: { ink: '#99621E', fill: '#FFDE7E', path: 'M0 -7Q1 -2 6 -1Q2 1 1 6Q-1 2 -6 1Q-1 -1 0 -7Z' },
  focused: { ink: '#29677D', fill: null, path: 'M-6 -2V-5H-2M2 -5H6V-2M6 2V5H2M-2 5H-6V2M-1 0H1' },
  caring: { ink: '#9E4A65', fill: '#FFB2C3', path: 'M0 6C-12 -1 -4 -10 0 -4C5 -10 12 -1 0 6Z' },
  sleepy: { ink: '#655588', fill: '#D6CCFF', path: 'M3 -6C-5 -7 -8 3 -1 6Q4 8 7 3C1 4 -1 -2 3 -6Z' },
};
const MARKS = { ear: 'M0 1Q3 -2 3 -5M4 3Q8 0 8 -4', nod: 'M0 -4Q0 0 -2 2M4 -2Q4 2 1 5' };
const SPARK = 'M0 -7Q1 -1 6 0Q1 1 0 7Q-1 1 -6 0Q-1 -1 0 -7ZM8 -8L9 -5L12 -4L9 -3L8 0L7 -3L4 -4L7 -5Z';

// Which masked tile the scratch buffer holds; only a new mask, mood or face sheet rebuilds it.
export class FaceTileScratch {
  private key: readonly [number, number, SpriteSheet | null] | null = null;
  rebuilds = 0;

  needsRebuild(mask: number, mood: number, sheet: SpriteSheet | null): boolean {
    const key = this.key;
    if (key && key[0] === mask && key[1] === mood && key[2] === sheet) return false;
    this.key = [mask, mood, sheet];
    this.rebuilds++;
    return true;
  }
}

export class FramePainter {
  private readonly scratch = new FaceTileScratch();
  private readonly buffer: HTMLCanvasElement;
  private readonly paths = new Map<string, Path2D>();

  constructor(doc: Document = document) {
    this.buffer = doc.createElement('canvas');
    this.buffer.width = TILE_PX_W;
    this.buffer.height = TILE_PX_H;
  }

  paint(ctx: CanvasRenderingContext2D, req: PaintRequest): void {
    const entry = req.clip ? layoutEntryOf(req.clip, req.frame) : null;
    const hx = entry ? entry[0] : 94;
    const hy = entry ? entry[1] : req.perched ? 142 : 91;
    const clipLine = entry?.[3] ?? 220;
    let faceDrawn = false;
    const paintOnce = () => {
      this.drawFrame(ctx, req);
      faceDrawn = this.drawFace(ctx, req) || faceDrawn;
    };
    const deforming = entry && !req.steady && req.amount > 0 && (req.gesture === 'nod' || req.gesture === 'ear');
    if (deforming) this.paintDeformed(ctx, req, hx, hy, clipLine, paintOnce);
    else paintOnce();
    const badgeY = req.perched ? 115 : 76;
    if (!faceDrawn && req.expression && BADGES[req.expression]) this.drawBadge(ctx, req, badgeY);
    this.drawMarks(ctx, req, faceDrawn, entry !== null, hx, hy, badgeY);
  }

  private drawFrame(ctx: CanvasRenderingContext2D, req: PaintRequest): void {
    const { sheet } = req;
    const frameW = (sheet.storedWidth / sheet.frameCount) * sheet.scale;
    const frameH = 440 * sheet.scale;
    const index = ((Math.floor(req.frame) % sheet.frameCount) + sheet.frameCount) % sheet.frameCount;
    // The sheet may hold only a band of the frame's rows (the rest are transparent); rows past the
    // frame's height are not part of it.
    const rows = Math.min(sheet.rows, frameH - sheet.top);
    if (rows <= 0) return;
    const toStage = STAGE_H / frameH;
    ctx.drawImage(sheet.image, index * frameW, 0, frameW, rows, 0, sheet.top * toStage, STAGE_W, rows * toStage);
  }

  private paintDeformed(ctx: CanvasRenderingContext2D, req: PaintRequest, hx: number, hy: number, clipLine: number, paintOnce: () => void): void {
    const ear = req.gesture === 'ear';
    const split = ear ? hy - 35 : Math.min(hy + 37, clipLine - 8);
    const region = ear ? [hx + 8, Math.max(0, hy - 76), STAGE_W - hx - 8, split - Math.max(0, hy - 76)] : [0, 0, STAGE_W, split];
    ctx.save();
    ctx.beginPath();
    ctx.rect(0, 0, STAGE_W, STAGE_H);
    ctx.rect(region[0], region[1], region[2], region[3]);
    ctx.clip('evenodd');
    paintOnce();
    ctx.restore();
    ctx.save();
    ctx.beginPath();
    ctx.rect(region[0], region[1], region[2], region[3]);
    ctx.clip();
    if (ear) ctx.transform(1, 0, 0.24 * req.amount, 1, -0.24 * req.amount * split, 0);
    else ctx.transform(1, 0, 0, 1 - 0.095 * req.amount, 0, 0.095 * req.amount * split);
    paintOnce();
    ctx.restore();
  }

  private drawFace(ctx: CanvasRenderingContext2D, req: PaintRequest): boolean {
    const entry = req.clip ? layoutEntryOf(req.clip, req.frame) : null;
    const mood = moodIndexOf(req.expression);
    if (!entry || !req.faceSheet || mood < 0) return false;
    const { tile } = faceLayout;
    const [x, y, angle, clipY, maskIndex] = entry;
    const dx = Math.min(2.2, Math.max(-2.2, 1.85 * req.gazeX));
    const dy = Math.min(1.4, Math.max(-1.4, 1.15 * req.gazeY));
    const face = req.faceSheet;
    ctx.save();
    if (clipY !== undefined && clipY < 220) {
      ctx.beginPath();
      ctx.rect(0, 0, STAGE_W, clipY);
      ctx.clip();
    }
    ctx.translate(x + dx, y + dy);
    ctx.rotate(((angle + 1.1 * req.gazeX) * Math.PI) / 180);
    if (maskIndex === undefined) {
      ctx.drawImage(face.image, mood * TILE_PX_W * face.scale, 0, TILE_PX_W * face.scale, TILE_PX_H * face.scale, -tile.cx, -tile.cy, tile.w, tile.h);
    } else {
      if (this.scratch.needsRebuild(maskIndex, mood, face)) this.rebuildScratch(maskIndex, mood, face);
      ctx.drawImage(this.buffer, -tile.cx, -tile.cy, tile.w, tile.h);
    }
    ctx.restore();
    return true;
  }

  private rebuildScratch(maskIndex: number, mood: number, face: SpriteSheet): void {
    const scratch = cpuContext2d(this.buffer);
    if (!scratch) return;
    const s = face.scale;
    scratch.globalCompositeOperation = 'source-over';
    scratch.clearRect(0, 0, TILE_PX_W, TILE_PX_H);
    scratch.drawImage(face.image, mood * TILE_PX_W * s, 0, TILE_PX_W * s, TILE_PX_H * s, 0, 0, TILE_PX_W, TILE_PX_H);
    const mask = faceLayout.masks[maskIndex];
    if (!mask) return;
    const [sx, sy, mx, my, w, h] = mask;
    scratch.globalCompositeOperation = 'destination-out';
    scratch.drawImage(face.image, 2 * sx * s, 2 * sy * s, w * s, h * s, 2 * (mx + faceLayout.tile.cx), 2 * (my + faceLayout.tile.cy), 2 * w, 2 * h);
    scratch.globalCompositeOperation = 'source-over';
  }

  private drawBadge(ctx: CanvasRenderingContext2D, req: PaintRequest, badgeY: number): void {
    const badge = BADGES[req.expression!];
    ctx.save();
    ctx.translate(154, badgeY + (!req.steady && req.gesture === 'nod' ? 4.5 * req.amount : 0));
    if (!req.steady && req.gesture === 'ear') ctx.rotate(-0.32 * req.amount);
    ctx.beginPath();
    ctx.arc(0, 0, 10.5, 0, Math.PI * 2);
    ctx.fillStyle = '#FFFDF6';
    ctx.fill();
    ctx.lineWidth = 1.2;
    ctx.strokeStyle = badge.ink;
    ctx.stroke();
    const icon = this.path(badge.path);
    if (badge.fill) {
      ctx.fillStyle = badge.fill;
      ctx.fill(icon);
    }
    ctx.lineWidth = 1.8;
    ctx.lineCap = 'round';
    ctx.lineJoin = 'round';
    ctx.stroke(icon);
    ctx.restore();
  }

  private drawMarks(ctx: CanvasRenderingContext2D, req: PaintRequest, faceDrawn: boolean, hasEntry: boolean, hx: number, hy: number, badgeY: number): void {
    if (req.amount <= 0) return;
    if ((req.gesture === 'nod' || req.gesture === 'ear') && (req.steady || !faceDrawn)) {
      const [x, y] = faceDrawn ? [hx + 43, req.gesture === 'ear' ? hy - 54 : hy - 13] : [163, badgeY - 10];
      ctx.save();
      ctx.globalAlpha = Math.min(1, 1.4 * req.amount);
      ctx.translate(x, y);
      ctx.lineCap = 'round';
      const mark = this.path(MARKS[req.gesture]);
      ctx.lineWidth = 3.2;
      ctx.strokeStyle = '#FFFCF4';
      ctx.stroke(mark);
      ctx.lineWidth = 1.4;
      ctx.strokeStyle = '#688193';
      ctx.stroke(mark);
      ctx.restore();
    } else if (req.gesture === 'spark') {
      ctx.save();
      ctx.globalAlpha = Math.min(1, 1.5 * req.amount);
      ctx.translate(hasEntry ? hx + 46 : hx + 30, hy - 36 - 2 * req.amount);
      const scale = 0.76 + 0.24 * req.amount;
      ctx.scale(scale, scale);
      const spark = this.path(SPARK);
      ctx.fillStyle = '#FFE18B';
      ctx.fill(spark);
      ctx.lineWidth = 1.1;
      ctx.strokeStyle = '#845A3C';
      ctx.stroke(spark);
      ctx.restore();
    }
  }

  private path(d: string): Path2D {
    let path = this.paths.get(d);
    if (!path) {
      path = new Path2D(d);
      this.paths.set(d, path);
    }
    return path;
  }
}
