// How long each motion button holds its state, the order the toolbar shows them in, and the burst
// each held state sets off.
import type { BurstKind, MotionState } from '../PemoCharacter';

export const TOOLBAR_MOTIONS: readonly MotionState[] = [
  'idle', 'peeking', 'lifted', 'walking', 'edge_peek', 'inspire_nod', 'pat', 'poke_cheek', 'tail_flick', 'dizzy',
  'combo_cheer', 'wake_blink', 'typing', 'dancing', 'cooldown', 'browsing', 'fidget', 'sleepy', 'thinking',
  'magic_cast', 'happy', 'wave_hello', 'stretch_break', 'sip_cocoa', 'groom_ear', 'waiting_perk', 'console_concern',
];

const HOLD_MS: Partial<Record<MotionState, number>> = {
  fidget: 1350, pat: 950, poke_cheek: 1150, tail_flick: 1150, dizzy: 1400, combo_cheer: 1450, wake_blink: 1450,
  lifted: 3600, walking: 4200, edge_peek: 1600, inspire_nod: 1200, magic_cast: 5200, wave_hello: 1850,
  // The pet page's ambient cocoa sip lasts 2650 ms; here the button's shorter hold is meant.
  stretch_break: 2250, sip_cocoa: 2350, groom_ear: 1850, waiting_perk: 6000, console_concern: 2400,
};
const DEFAULT_HOLD_MS = 5000;

/** The hold of a motion button; `peeking` has none (the motion machine ends it). */
export function buttonHoldMs(state: MotionState): number {
  if (state === 'peeking') return 0;
  return HOLD_MS[state] ?? DEFAULT_HOLD_MS;
}

const BURSTS: Partial<Record<MotionState, BurstKind>> = {
  pat: 'heart', poke_cheek: 'blush', tail_flick: 'tail_star', dizzy: 'dizzy_star', combo_cheer: 'confetti',
  happy: 'confetti', wake_blink: 'sleep_pop',
};

export function burstOf(state: MotionState): BurstKind | null {
  return BURSTS[state] ?? null;
}
