// The four-pointed star shared by the follower star, the particles and the accessories, drawn
// with quadratic curves: tips at `tip` x size, controls at `control` x size.
export function twinkle(ctx: CanvasRenderingContext2D, x: number, y: number, size: number, tip = 1.5, control = 0.28): void {
  const t = tip * size;
  const c = control * size;
  ctx.beginPath();
  ctx.moveTo(x, y - t);
  ctx.quadraticCurveTo(x + c, y - c, x + t, y);
  ctx.quadraticCurveTo(x + c, y + c, x, y + t);
  ctx.quadraticCurveTo(x - c, y + c, x - t, y);
  ctx.quadraticCurveTo(x - c, y - c, x, y - t);
  ctx.closePath();
}
