// Stand-in for the companion engine's hook until it lands: the same shape, no behaviour.
import type { GestureCue } from '../PemoCharacter';
import type { CompanionSample, Locale } from '../userPreferences';

export interface CompanionPose {
  clip: string;
  speed: number;
  fallback: string;
  gesture: string;
  serial: number;
  durationMs: number;
}

export interface CompanionHook {
  state: string;
  emotion: string;
  expression: string | null;
  pose: CompanionPose | null;
  ambient: GestureCue | null;
  bubble: string | null;
  sample(s: CompanionSample, at?: number): void;
  interrupt(): void;
  cancelSerial: number;
  subscribed: Promise<void>;
}

const settled = Promise.resolve();

export function useCompanion(_locale: Locale, _blocked: () => boolean, _onInterrupt?: (reason: string) => void): CompanionHook {
  return { state: 'offWall', emotion: 'calm', expression: null, pose: null, ambient: null, bubble: null, sample() {}, interrupt() {}, cancelSerial: 0, subscribed: settled };
}

export function isFreshObservation(observedAtMs: number, nowMs: number): boolean {
  const age = nowMs - observedAtMs;
  return Number.isFinite(age) && age >= -50 && age <= 500;
}
