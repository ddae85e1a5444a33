// The character's repertoire as data: the motion states a page can ask for, the clips drawn from
// the sprite strips, which clips a state plays when it is entered, held and left, and when the
// sprite cache fetches each strip.
import { spriteSheetPath, type SkinId } from '../catalogues';

export const MOTION_STATES = [
  'idle', 'typing', 'peeking', 'dancing', 'cooldown', 'browsing', 'fidget', 'sleepy',
  'pat', 'poke_cheek', 'tail_flick', 'dizzy', 'lifted', 'walking', 'edge_peek', 'inspire_nod',
  'combo_cheer', 'wake_blink', 'thinking', 'magic_cast', 'happy', 'wave_hello', 'stretch_break',
  'sip_cocoa', 'groom_ear', 'waiting_perk', 'console_concern',
] as const;
export type MotionState = (typeof MOTION_STATES)[number];

export const MotionPriority = { P0_AMBIENT: 0, P1_ACTIVE: 1, P2_EXPLICIT: 2, P3_DRAG: 3 } as const;
export type MotionPriorityValue = (typeof MotionPriority)[keyof typeof MotionPriority];

interface StateRow {
  priority: MotionPriorityValue;
  subRank: number;
  start: string | null;
  main: string;
  end: string | null;
  oneShot: boolean;
}

const { P0_AMBIENT: P0, P1_ACTIVE: P1, P2_EXPLICIT: P2, P3_DRAG: P3 } = MotionPriority;
const looped = (priority: MotionPriorityValue, stem: string, subRank = 0): StateRow => ({
  priority, subRank, start: `${stem}_start`, main: `${stem}_loop`, end: `${stem}_end`, oneShot: false,
});
const single = (priority: MotionPriorityValue, main: string, subRank = 0): StateRow => ({
  priority, subRank, start: null, main, end: null, oneShot: true,
});

const STATE_TABLE: Record<MotionState, StateRow> = {
  idle: { priority: P0, subRank: 0, start: null, main: 'idle_loop', end: null, oneShot: false },
  typing: looped(P1, 'typing'),
  peeking: looped(P1, 'peeking'),
  dancing: looped(P1, 'dancing'),
  cooldown: { priority: P1, subRank: 0, start: null, main: 'cooldown_loop', end: 'cooldown_end', oneShot: false },
  browsing: looped(P1, 'browsing'),
  fidget: single(P0, 'fidget_single'),
  sleepy: looped(P0, 'sleepy'),
  pat: single(P2, 'pat_single', 15),
  poke_cheek: single(P2, 'poke_cheek_single', 15),
  tail_flick: single(P2, 'tail_flick_single', 15),
  dizzy: single(P2, 'dizzy_single', 30),
  lifted: { priority: P3, subRank: 0, start: 'lifted_start', main: 'lifted_loop', end: 'land_bounce', oneShot: false },
  walking: { priority: P0, subRank: 0, start: 'walk_start', main: 'walk_loop', end: 'walk_end', oneShot: false },
  edge_peek: single(P0, 'edge_peek_single'),
  inspire_nod: single(P0, 'inspire_nod_single'),
  combo_cheer: single(P2, 'combo_cheer_single', 40),
  wake_blink: single(P2, 'sleepy_pop_wake_single', 25),
  thinking: looped(P2, 'thinking', 22),
  magic_cast: looped(P2, 'magic_cast', 50),
  happy: looped(P2, 'happy', 35),
  wave_hello: single(P0, 'wave_hello_single'),
  stretch_break: single(P0, 'stretch_break_single'),
  sip_cocoa: single(P0, 'sip_cocoa_single'),
  groom_ear: single(P0, 'groom_ear_single'),
  waiting_perk: { priority: P2, subRank: 10, start: null, main: 'waiting_perk_loop', end: null, oneShot: false },
  console_concern: single(P2, 'console_concern_single', 20),
};

export type LoadGroup = 'core' | 'early' | 'late';

export interface ClipSpec {
  name: string;
  frames: number;
  fps: number;
  loops: boolean;
  group: LoadGroup;
}

// [name, frames, fps, loops, group], in the order the strips are listed for the art.
const CLIP_ROWS: ReadonlyArray<readonly [string, number, number, boolean, LoadGroup]> = [
  ['idle_loop', 24, 10, true, 'core'],
  ['typing_start', 6, 28, false, 'core'],
  ['typing_loop', 16, 22, true, 'core'],
  ['typing_end', 6, 26, false, 'core'],
  ['peeking_start', 8, 24, false, 'core'],
  ['peeking_loop', 32, 8, true, 'core'],
  ['peeking_end', 7, 24, false, 'core'],
  ['peeking_listen_loop', 32, 8, true, 'core'],
  ['peeking_rest_loop', 32, 8, true, 'core'],
  ['peeking_magic_loop', 32, 18, true, 'core'],
  ['dancing_start', 6, 24, false, 'late'],
  ['dancing_loop', 16, 22, true, 'late'],
  ['dancing_end', 6, 24, false, 'late'],
  ['cooldown_loop', 12, 18, true, 'late'],
  ['cooldown_end', 5, 24, false, 'late'],
  ['browsing_start', 6, 24, false, 'late'],
  ['browsing_loop', 16, 14, true, 'late'],
  ['browsing_end', 6, 28, false, 'late'],
  ['fidget_single', 16, 14, false, 'early'],
  ['sleepy_start', 6, 20, false, 'late'],
  ['sleepy_loop', 24, 8, true, 'late'],
  ['sleepy_end', 6, 26, false, 'late'],
  ['pat_single', 14, 22, false, 'early'],
  ['poke_cheek_single', 16, 18, false, 'early'],
  ['tail_flick_single', 16, 18, false, 'early'],
  ['dizzy_single', 18, 16, false, 'early'],
  ['lifted_start', 4, 24, false, 'core'],
  ['lifted_loop', 16, 18, true, 'core'],
  ['land_bounce', 8, 22, false, 'core'],
  ['walk_start', 4, 24, false, 'early'],
  ['walk_loop', 16, 18, true, 'early'],
  ['walk_end', 5, 24, false, 'early'],
  ['edge_peek_single', 20, 15, false, 'early'],
  ['inspire_nod_single', 16, 18, false, 'early'],
  ['combo_cheer_single', 20, 18, false, 'early'],
  ['sleepy_pop_wake_single', 18, 16, false, 'early'],
  ['thinking_start', 6, 24, false, 'early'],
  ['thinking_loop', 16, 20, true, 'core'],
  ['thinking_end', 6, 24, false, 'early'],
  ['magic_cast_start', 6, 24, false, 'early'],
  ['magic_cast_loop', 20, 20, true, 'core'],
  ['magic_cast_end', 6, 24, false, 'early'],
  ['happy_start', 6, 24, false, 'early'],
  ['happy_loop', 16, 20, true, 'core'],
  ['happy_end', 6, 24, false, 'early'],
  ['wave_hello_single', 24, 16, false, 'early'],
  ['stretch_break_single', 28, 14, false, 'late'],
  ['sip_cocoa_single', 36, 14, false, 'late'],
  ['groom_ear_single', 22, 14, false, 'late'],
  ['waiting_perk_loop', 24, 10, true, 'late'],
  ['console_concern_single', 24, 14, false, 'late'],
  ['typing_to_peeking', 6, 26, false, 'early'],
  ['typing_to_dancing', 6, 24, false, 'late'],
  ['peeking_to_dancing', 6, 24, false, 'late'],
  ['typing_to_cooldown', 5, 24, false, 'late'],
  ['dancing_to_cooldown', 6, 24, false, 'late'],
  ['thinking_to_happy', 5, 24, false, 'early'],
  ['magic_cast_to_happy', 5, 24, false, 'early'],
];

export const CLIP_TABLE: ReadonlyMap<string, ClipSpec> = new Map(
  CLIP_ROWS.map(([name, frames, fps, loops, group]) => [name, { name, frames, fps, loops, group }]),
);
export const CLIP_NAMES: readonly string[] = CLIP_ROWS.map(([name]) => name);

// One strip frame as stored: drawn at half size on the 180 x 220 stage.
export const FRAME_WIDTH_PX = 360;
export const FRAME_HEIGHT_PX = 440;
export const FACE_SHEET_KEY = '/sprites/companion_faces.webp';

// Frames actually drawn come from the loaded image, not the table: a shorter sheet still animates.
export function frameCountOfWidth(storedWidth: number): number {
  return Math.max(1, Math.floor(storedWidth / FRAME_WIDTH_PX));
}

const WALL_LOOPS = new Set(['peeking_loop', 'peeking_listen_loop', 'peeking_rest_loop']);
export const PERCHED_LOOP_FRAMES = 32;

export function isMotionState(value: unknown): value is MotionState {
  return typeof value === 'string' && value in STATE_TABLE;
}

function rowOf(state: string): StateRow | undefined {
  return isMotionState(state) ? STATE_TABLE[state] : undefined;
}

export const mainClipOf = (state: MotionState): string => STATE_TABLE[state].main;
export const startClipOf = (state: MotionState): string | null => STATE_TABLE[state].start;
export const endClipOf = (state: MotionState): string | null => STATE_TABLE[state].end;
export const isOneShot = (state: MotionState): boolean => STATE_TABLE[state].oneShot;
export const priorityOf = (state: string): MotionPriorityValue => rowOf(state)?.priority ?? P0;
export const subRankOf = (state: string): number => rowOf(state)?.subRank ?? 0;

// A custom clip name plays like the idle loop.
export function clipSpecOf(clip: string): ClipSpec {
  return CLIP_TABLE.get(clip) ?? CLIP_TABLE.get('idle_loop')!;
}

export const isWallLoop = (clip: string): boolean => WALL_LOOPS.has(clip);
export const isPerchedLoop = (clip: string): boolean => WALL_LOOPS.has(clip) || clip === 'peeking_magic_loop';

// The body on a perched strip is cut at the rim; peeking_to_dancing carries its own per-frame line
// because it climbs off the rim.
export const isPerchedSheet = (clip: string): boolean => clip.startsWith('peeking') && clip !== 'peeking_to_dancing';

export function clipsOfGroup(group: LoadGroup): string[] {
  return CLIP_ROWS.filter((row) => row[4] === group).map(([name]) => name);
}

export function sheetKeyOf(skin: SkinId, clip: string): string {
  return spriteSheetPath(skin, clip);
}

// The idle strip's first frame on its own, per skin (see idleStill.ts).
export function idleStillKeyOf(skin: SkinId): string {
  return `/first-frames/${skin}.webp`;
}
