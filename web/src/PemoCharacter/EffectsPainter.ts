// Everything drawn by code around the sprite frame: the magic circle, the dancing and copy glow,
// the follower star, the copy badge, particles and the role accessories.
import type { FollowerView } from './HeadFollower';
import { accentRgb, rgba } from './HeadFollower';
import type { HeadAnchor } from './headAnchors';
import { particleOpacity, type Particle } from './particles';
import { accessoryOf, type AccessoryScene } from './roleAccessories';
import { twinkle } from './twinkle';

const PERCHED_CUT = 177.5;

function clipAbove(ctx: CanvasRenderingContext2D, y: number): void {
  ctx.beginPath();
  ctx.rect(0, 0, 180, y);
  ctx.clip();
}

export function drawMagicCircle(ctx: CanvasRenderingContext2D, t: number, intensity: number, perched: boolean, accentHex: string): void {
  if (intensity <= 0.02) return;
  const accent = accentRgb(accentHex);
  const cx = 94;
  const cy = perched ? 124 : 134;
  const radius = perched ? 52 : 58;
  const squash = (perched ? 18 : 22) / radius;
  const pulse = (0.78 + 0.22 * Math.sin(t * 0.005)) * Math.min(1, intensity);
  ctx.save();
  if (perched) clipAbove(ctx, PERCHED_CUT);
  const glow = ctx.createRadialGradient(cx, cy - 6, 6, cx, cy - 6, 68);
  glow.addColorStop(0, rgba(accent, 0.25 * pulse));
  glow.addColorStop(0.58, `rgba(250, 204, 21, ${0.11 * pulse})`);
  glow.addColorStop(1, 'rgba(250, 204, 21, 0)');
  ctx.fillStyle = glow;
  ctx.fillRect(0, 0, 180, 220);
  ctx.translate(cx, cy);
  ctx.scale(1, squash);
  ctx.save();
  ctx.rotate(t * 0.0016);
  ctx.setLineDash([5, 4]);
  ctx.lineWidth = 1.4;
  ctx.strokeStyle = rgba(accent, 0.74 * pulse);
  ctx.beginPath();
  ctx.arc(0, 0, radius, 0, Math.PI * 2);
  ctx.stroke();
  ctx.setLineDash([]);
  for (let i = 0; i < 6; i++) {
    const a = (i * Math.PI) / 3;
    ctx.fillStyle = i % 2 === 0 ? '#FDE047' : rgba(accent, 1);
    ctx.beginPath();
    ctx.arc(radius * Math.cos(a), radius * Math.sin(a), 2.3, 0, Math.PI * 2);
    ctx.fill();
  }
  ctx.restore();
  ctx.rotate(-t * 0.0024);
  ctx.lineWidth = 1.15;
  ctx.strokeStyle = `rgba(250, 204, 21, ${0.72 * pulse})`;
  for (const start of [-Math.PI / 2, Math.PI / 2]) {
    ctx.beginPath();
    for (let i = 0; i < 3; i++) {
      const a = start + (i * 2 * Math.PI) / 3;
      ctx.lineTo(0.74 * radius * Math.cos(a), 0.74 * radius * Math.sin(a));
    }
    ctx.closePath();
    ctx.stroke();
  }
  ctx.restore();
}

export function drawBackgroundGlow(ctx: CanvasRenderingContext2D, copyGlow: boolean): void {
  const glow = ctx.createRadialGradient(94, 132, 8, 94, 132, 66);
  glow.addColorStop(0, copyGlow ? 'rgba(16, 185, 129, 0.22)' : 'rgba(56, 189, 248, 0.18)');
  glow.addColorStop(1, 'rgba(56, 189, 248, 0)');
  ctx.fillStyle = glow;
  ctx.fillRect(0, 0, 180, 220);
}

export function drawFollower(ctx: CanvasRenderingContext2D, view: FollowerView, perched: boolean): void {
  if (!view.visible) return;
  ctx.save();
  if (perched) clipAbove(ctx, PERCHED_CUT);
  const p = view.flashRingProgress;
  if (p >= 0) {
    ctx.beginPath();
    ctx.arc(view.x, view.y, 3.5 + 12.5 * p, 0, Math.PI * 2);
    ctx.lineWidth = 1.25 * (1 - 0.55 * p);
    ctx.strokeStyle = `rgba(186, 230, 253, ${0.72 * Math.sin(Math.PI * p)})`;
    ctx.stroke();
  }
  const e = view.emberProgress;
  if (e >= 0 && 0.88 * (1 - e) > 0.03) {
    ctx.globalAlpha = 0.88 * (1 - e);
    twinkle(ctx, view.x - (2 + 6.8 * e), view.y - 3.8 * e, 1.9 * (1 - 0.5 * e));
    ctx.fillStyle = '#FDE047';
    ctx.fill();
    twinkle(ctx, view.x + (2 + 6.8 * e), view.y - 3.8 * e - 1.2, 1.7 * (1 - 0.5 * e));
    ctx.fillStyle = '#7DD3FC';
    ctx.fill();
    ctx.globalAlpha = 1;
  }
  if (view.scaleX > 0.02 && view.scaleY > 0.02 && view.alpha > 0.02) {
    ctx.globalAlpha = view.alpha;
    ctx.translate(view.x, view.y);
    ctx.rotate((view.rotDeg * Math.PI) / 180);
    ctx.scale(view.scaleX, view.scaleY);
    const glow = ctx.createRadialGradient(0, 0, 1.2, 0, 0, 14.8);
    glow.addColorStop(0, view.glowRgba);
    glow.addColorStop(0.58, 'rgba(186, 230, 253, 0.16)');
    glow.addColorStop(1, 'rgba(186, 230, 253, 0)');
    ctx.fillStyle = glow;
    ctx.fillRect(-15, -15, 30, 30);
    twinkle(ctx, 0, 0, 8.2, 1, 0.195);
    ctx.fillStyle = '#FFFEF2';
    ctx.fill();
    ctx.lineWidth = 1.38;
    ctx.lineJoin = 'round';
    ctx.strokeStyle = view.strokeHex;
    ctx.stroke();
    ctx.beginPath();
    ctx.arc(0, 0, 1.35, 0, Math.PI * 2);
    ctx.fillStyle = '#FEF08A';
    ctx.fill();
  }
  ctx.restore();
}

export const COPY_GLOW_MS = 2600;

export function drawCopyBadge(ctx: CanvasRenderingContext2D, x: number, y: number, remainingMs: number): void {
  const l = remainingMs / COPY_GLOW_MS;
  if (l <= 0.02) return;
  ctx.save();
  ctx.globalAlpha = Math.min(1, 2.2 * l);
  ctx.translate(x, y);
  ctx.beginPath();
  ctx.arc(0, 0, 10 + 15 * (1 - l), 0, Math.PI * 2);
  ctx.lineWidth = 1.6;
  ctx.strokeStyle = `rgba(16, 185, 129, ${0.78 * l})`;
  ctx.stroke();
  const scale = l > 0.86 ? 0.72 + (0.36 * (1 - l)) / 0.14 : 1;
  ctx.scale(scale, scale);
  const glow = ctx.createRadialGradient(0, 0, 0, 0, 0, 13);
  glow.addColorStop(0, 'rgba(52, 211, 153, 0.55)');
  glow.addColorStop(1, 'rgba(52, 211, 153, 0)');
  ctx.fillStyle = glow;
  ctx.fillRect(-13, -13, 26, 26);
  ctx.beginPath();
  ctx.arc(0, 0, 7.6, 0, Math.PI * 2);
  ctx.fillStyle = '#10B981';
  ctx.fill();
  ctx.lineWidth = 1.35;
  ctx.strokeStyle = '#ECFDF5';
  ctx.stroke();
  ctx.beginPath();
  ctx.moveTo(-3.3, 0.2);
  ctx.lineTo(-0.8, 2.7);
  ctx.lineTo(3.6, -2.4);
  ctx.lineWidth = 2;
  ctx.lineCap = 'round';
  ctx.lineJoin = 'round';
  ctx.strokeStyle = '#FFFFFF';
  ctx.stroke();
  ctx.restore();
}

export function drawParticles(ctx: CanvasRenderingContext2D, particles: readonly Particle[]): void {
  for (const p of particles) {
    ctx.save();
    ctx.globalAlpha = Math.max(0, particleOpacity(p));
    ctx.fillStyle = p.color;
    const s = p.size;
    if (p.shape === 'heart') {
      const x = p.x + 1.6 * Math.sin(8 * p.life);
      const w = 1.15 * s;
      ctx.beginPath();
      ctx.moveTo(x, p.y + 1.85 * s);
      ctx.bezierCurveTo(x - w * 1.6, p.y + 0.9 * s, x - w, p.y - 0.2 * s, x, p.y + 0.45 * s);
      ctx.bezierCurveTo(x + w, p.y - 0.2 * s, x + w * 1.6, p.y + 0.9 * s, x, p.y + 1.85 * s);
      ctx.fill();
    } else if (p.shape === 'ribbon') {
      ctx.translate(p.x, p.y);
      ctx.rotate(p.rotation);
      const h = 1.1 * s * (0.55 + 0.45 * Math.abs(Math.cos(1.7 * p.rotation)));
      ctx.fillRect(-1.15 * s, -h / 2, 2.3 * s, h);
    } else if (p.shape === 'star') {
      twinkle(ctx, p.x, p.y, s, 1.6, 0.3);
      ctx.fill();
    } else {
      ctx.beginPath();
      ctx.arc(p.x, p.y, s, 0, Math.PI * 2);
      ctx.fill();
    }
    ctx.restore();
  }
}

// The role's accessories, inside the character layer so they follow tilt, squash and gaze: the head
// item at the head anchor turned with the head, the side prop beside the character.
export function drawAccessories(ctx: CanvasRenderingContext2D, t: number, level: number, head: HeadAnchor, perched: boolean, gazeX: number, gazeY: number, role: { id: string; accentHex: string }): void {
  if (level <= 0.02) return;
  const scene: AccessoryScene = {
    t, twinkle: 0.75 + 0.25 * Math.sin(t * 0.006), bob: (perched ? 124 : 112) + 2.4 * Math.sin(t * 0.0034), perched, accent: accentRgb(role.accentHex),
  };
  const accessory = accessoryOf(role.id);
  ctx.save();
  ctx.globalAlpha = level;
  ctx.lineJoin = 'round';
  clipAbove(ctx, Math.min(head.clipY, perched ? PERCHED_CUT : 220));
  ctx.save();
  ctx.translate(head.x + 1.2 * gazeX, head.y + 0.8 * gazeY);
  ctx.rotate(((head.angleDeg + 1.1 * gazeX) * Math.PI) / 180);
  accessory.head(ctx, scene);
  ctx.restore();
  accessory.side(ctx, scene);
  ctx.restore();
}
