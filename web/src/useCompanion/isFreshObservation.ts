// Events stamped by the back end count only while they are recent: a little ahead of the page's
// clock is tolerated, half a second behind is the limit.
const AHEAD_MS = 50;
const BEHIND_MS = 500;

export function isFreshObservation(observedAtMs: number, nowMs: number): boolean {
  // The stamp comes from an event payload: only a number counts.
  if (typeof observedAtMs !== 'number' || typeof nowMs !== 'number') return false;
  const age = nowMs - observedAtMs;
  return Number.isFinite(age) && age >= -AHEAD_MS && age <= BEHIND_MS;
}
