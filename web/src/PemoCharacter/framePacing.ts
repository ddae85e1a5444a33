// How often the renderer draws: fast only while something moves continuously, slow in quiet idle
// and sleep loops and under reduced motion, and never for an unchanged still scene.
export const REDUCED_INTERVAL_MS = 125;
export const STALL_MS = 140;

export interface PacingInput {
  reducedMotion: boolean;
  castingOrThinking: boolean;
  continuous: boolean;
  quietLoop: boolean;
}

export function frameIntervalMs(input: PacingInput): number {
  if (input.reducedMotion) return REDUCED_INTERVAL_MS;
  if (input.castingOrThinking || input.continuous) return 1000 / 60;
  if (input.quietLoop) return 1000 / 15;
  return 1000 / 30;
}

// A tick is processed once the interval (less a millisecond of slack) has passed.
export function tickDue(sinceLastMs: number, intervalMs: number): boolean {
  return sinceLastMs >= intervalMs - 1;
}

// The canvas backing store follows the device pixel ratio up to 3; an unknown ratio counts as 2.
export function backingRatio(devicePixelRatio: number | undefined): number {
  const ratio = typeof devicePixelRatio === 'number' && Number.isFinite(devicePixelRatio) && devicePixelRatio > 0 ? devicePixelRatio : 2;
  return Math.min(ratio, 3);
}

export function isCastingOrThinking(magicCasting: boolean, clip: string): boolean {
  return magicCasting || clip.startsWith('magic_cast') || clip.startsWith('thinking') || clip === 'peeking_magic_loop';
}

export const stepSeconds = (elapsedMs: number): number => Math.min(0.125, Math.max(0.001, elapsedMs / 1000));
