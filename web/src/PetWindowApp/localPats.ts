// Pats counted in a plain browser, where no back end counts them: the third pat within 4.5 s is a
// combo, after which combos rest for 8 s.
export const PAT_WINDOW_MS = 4500;
export const COMBO_COOL_DOWN_MS = 8000;
const COMBO_PATS = 3;

export interface PatCount {
  times: number[];
  coolDownEndMs: number;
}

export const noPats = (): PatCount => ({ times: [], coolDownEndMs: 0 });

export function countPat(count: PatCount, nowMs: number): { count: PatCount; combo: boolean } {
  const times = [...count.times.filter((t) => nowMs - t < PAT_WINDOW_MS), nowMs];
  if (nowMs >= count.coolDownEndMs && times.length >= COMBO_PATS) {
    return { count: { times: [], coolDownEndMs: nowMs + COMBO_COOL_DOWN_MS }, combo: true };
  }
  return { count: { times, coolDownEndMs: count.coolDownEndMs }, combo: false };
}
