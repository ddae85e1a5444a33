// The companion profile: the whole behaviour script of the character (persona, timing, wall
// loops, reactions and lines). Every list below keeps the order the validator walks it in.

export const WALL_STATES = ['offWall', 'ready', 'ack', 'rhythm', 'focus', 'listening', 'resting'] as const;
export const COMPANION_SCENES = [
  'arrive',
  'tap',
  'run',
  'burst',
  'sustain',
  'pause',
  'rest',
  'idle',
  'longIdle',
  'break',
  'night',
  'leave',
] as const;
export const COMPANION_EMOTIONS = ['calm', 'curious', 'playful', 'focused', 'caring', 'sleepy'] as const;
export const COMPANION_GESTURES = ['still', 'nod', 'ear', 'spark'] as const;
export const WALL_LOOP_CLIPS = ['peeking_loop', 'peeking_listen_loop', 'peeking_rest_loop'] as const;
export const LINE_LENGTHS = ['short', 'medium', 'long'] as const;
export const COMPANION_LOCALES = ['zh-CN', 'en'] as const;

export type WallState = (typeof WALL_STATES)[number];
export type CompanionScene = (typeof COMPANION_SCENES)[number];
export type CompanionEmotion = (typeof COMPANION_EMOTIONS)[number];
export type CompanionGesture = (typeof COMPANION_GESTURES)[number];
export type WallLoopClip = (typeof WALL_LOOP_CLIPS)[number];
export type LineLength = (typeof LINE_LENGTHS)[number];
export type CompanionLocale = (typeof COMPANION_LOCALES)[number];

/** Position of each scene in `COMPANION_SCENES`, for per-scene tables and bit sets. */
export const SCENE_INDEX: Readonly<Record<CompanionScene, number>> = Object.freeze(
  Object.fromEntries(COMPANION_SCENES.map((scene, index) => [scene, index])) as Record<CompanionScene, number>,
);

/** One bit per emotion, in `COMPANION_EMOTIONS` order: a set of emotions fits in one number. */
export const EMOTION_BIT: Readonly<Record<CompanionEmotion, number>> = Object.freeze(
  Object.fromEntries(COMPANION_EMOTIONS.map((emotion, index) => [emotion, 1 << index])) as Record<CompanionEmotion, number>,
);

export function emotionBits(emotions: readonly CompanionEmotion[]): number {
  let bits = 0;
  for (let index = 0; index < emotions.length; index += 1) bits |= EMOTION_BIT[emotions[index]];
  return bits;
}

export interface BilingualText {
  'zh-CN': string;
  en: string;
}

export interface PersonaTraits {
  warmth: number;
  curiosity: number;
  playfulness: number;
  reserve: number;
  patience: number;
}

export interface PersonaVoice {
  oralRatio: number;
  maxChars: { 'zh-CN': number; en: number };
  catchphrase: BilingualText;
  emoticons: boolean;
}

export interface CompanionPersona {
  name: BilingualText;
  role: BilingualText;
  traits: PersonaTraits;
  voice: PersonaVoice;
  baseline: CompanionEmotion;
}

export interface CompanionThresholds {
  comboGapMs: number;
  comboCount: number;
  burstHz: number;
  sustainMs: number;
  listenMs: number;
  restMs: number;
  idleMs: number;
  longIdleMs: number;
  breakMs: number;
  breakResetMs: number;
  nightStart: number;
  nightEnd: number;
  gestureGapMs: number;
  speechGapMs: number;
  maxSpeechPerMinute: number;
  historySize: number;
}

export interface WallStateLoop {
  clip: WallLoopClip;
  speed: number;
  fallback: WallLoopClip;
}

export interface ReactionRule {
  id: string;
  scene: CompanionScene;
  from: WallState[];
  to: WallState | 'keep';
  emotion: CompanionEmotion;
  gesture: CompanionGesture;
  priority: number;
  weight: number;
  cooldownMs: number;
  durationMs: number;
  speakChance: number;
}

export interface DialogueLine {
  id: string;
  scenes: CompanionScene[];
  emotions: CompanionEmotion[];
  length: LineLength;
  text: BilingualText;
  weight: number;
  cooldownMs: number;
  minQuietMs: number;
}

export interface CompanionProfile {
  version: 1;
  persona: CompanionPersona;
  thresholds: CompanionThresholds;
  states: Record<WallState, WallStateLoop>;
  rules: ReactionRule[];
  dialogue: DialogueLine[];
}

/** Length of a companion text as the profile counts it: Unicode code points. */
export function codePointLength(text: string): number {
  let count = 0;
  for (let index = 0; index < text.length; index += 1) {
    if (isPairAt(text, index)) index += 1;
    count += 1;
  }
  return count;
}

/** Whether a text has more than `cap` code points; a text of at most `cap` UTF-16 units never has. */
export function exceedsCodePoints(text: string, cap: number): boolean {
  return text.length > cap && codePointLength(text) > cap;
}

// Characters that are their own NFC form and never compose with or reorder against a neighbour
// (ASCII and Latin-1, Latin Extended-A/B, CJK ideographs, CJK punctuation without its tone marks,
// kana without the combining sound marks, full-width forms): texts made only of them skip ICU.
const NFC_STABLE = /^[\u0000-\u024f\u3000-\u3029\u3030-\u3098\u309b-\u30ff\u4e00-\u9fff\uff01-\uffef]*$/;

/** A line's text as duplicates are compared: trimmed and in Unicode NFC. */
export function comparableText(text: string): string {
  const trimmed = text.trim();
  return NFC_STABLE.test(trimmed) ? trimmed : trimmed.normalize('NFC');
}

// Whether a high surrogate at `index` is followed by its low half (the next unit is read only
// then: these loops run over whole pack files).
function isPairAt(text: string, index: number): boolean {
  const unit = text.charCodeAt(index);
  if (unit < 0xd800 || unit > 0xdbff || index + 1 >= text.length) return false;
  const next = text.charCodeAt(index + 1);
  return next >= 0xdc00 && next <= 0xdfff;
}

let encodeScratch = new Uint8Array(0);
const encoder = new TextEncoder();

/** Whether a text takes more than `limit` bytes in UTF-8, told without counting every character. */
export function exceedsUtf8Bytes(text: string, limit: number): boolean {
  if (text.length > limit) return true;
  if (text.length * 3 <= limit) return false;
  // Encoded into `limit` + 1 bytes: a text that does not fit whole, or fills the last byte, is over.
  if (encodeScratch.length < limit + 1) encodeScratch = new Uint8Array(limit + 1);
  const { read, written } = encoder.encodeInto(text, encodeScratch.subarray(0, limit + 1));
  return read < text.length || written > limit;
}

/** The first `max` UTF-16 code units of a text, one fewer rather than half a surrogate pair. */
export function cutUtf16(text: string, max: number): string {
  if (text.length <= max) return text;
  const last = text.charCodeAt(max - 1);
  return text.slice(0, last >= 0xd800 && last <= 0xdbff ? max - 1 : max);
}

const ID_PATTERN = /^[A-Za-z][A-Za-z0-9]*(?:[._-][A-Za-z0-9]+)*$/;

/** A companion id: an ASCII letter first, runs of letters and digits joined by single . _ or -. */
export function isCompanionId(value: unknown, maxLength = 64): value is string {
  return typeof value === 'string' && value.length <= maxLength && ID_PATTERN.test(value);
}
