// Easings of the effects, with x clamped to 0..1.
const clamp01 = (x: number) => Math.min(1, Math.max(0, x));

export const easeOutCubic = (x: number): number => 1 - (1 - clamp01(x)) ** 3;
export const easeInCubic = (x: number): number => clamp01(x) ** 3;
export function easeOutBack(x: number, overshoot: number): number {
  const u = clamp01(x) - 1;
  return 1 + u * u * ((overshoot + 1) * u + overshoot);
}
