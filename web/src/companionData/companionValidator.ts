// The strict reader of companion profiles. It repairs nothing: the first violation ends the
// check with one English message naming the place, and only an accepted profile ever reaches
// the engine. The messages are for diagnosis and are never shown to the user.
import {
  COMPANION_EMOTIONS,
  COMPANION_GESTURES,
  COMPANION_LOCALES,
  COMPANION_SCENES,
  EMOTION_BIT,
  LINE_LENGTHS,
  SCENE_INDEX,
  WALL_LOOP_CLIPS,
  WALL_STATES,
  comparableText,
  emotionBits,
  exceedsCodePoints,
  isCompanionId,
  exceedsUtf8Bytes,
  type BilingualText,
  type CompanionLocale,
  type CompanionProfile,
  type CompanionScene,
  type CompanionThresholds,
  type DialogueLine,
  type ReactionRule,
  type WallState,
} from './companionProfile';

export const COMPANION_PROFILE_MAX_BYTES = 262_144;

export class CompanionProfileError extends Error {
  constructor(path: string, text: string) {
    super(`Companion profile ${path} ${text}`);
    this.name = 'CompanionProfileError';
  }
}

type Reader<T> = (value: unknown, path: string) => T;
type Field = readonly [key: string, read: Reader<unknown>];

function fail(path: string, text: string): never {
  throw new CompanionProfileError(path, text);
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

// The readers run once per page on the built-in script, mostly before the engine has compiled
// them: plain index loops, because iterating and destructuring through the iterator protocol is
// what costs most in a function's first runs.
function object<T>(fields: readonly Field[]): Reader<T> {
  const keys = fields.map((field) => field[0]);
  const readers = fields.map((field) => field[1]);
  const known = new Set(keys);
  return (value, path) => {
    if (!isRecord(value)) fail(path, 'must be an object');
    const present = Object.keys(value);
    for (let index = 0; index < present.length; index += 1) {
      if (!known.has(present[index])) fail(`${path}.${present[index]}`, 'is an unknown field');
    }
    const result: Record<string, unknown> = {};
    for (let index = 0; index < keys.length; index += 1) {
      const key = keys[index];
      if (!Object.prototype.hasOwnProperty.call(value, key)) fail(`${path}.${key}`, 'is required');
      result[key] = readers[index](value[key], `${path}.${key}`);
    }
    return result as T;
  };
}

function integer(min: number, max: number): Reader<number> {
  return (value, path) => {
    if (typeof value !== 'number' || !Number.isInteger(value) || value < min || value > max) {
      fail(path, `must be an integer between ${min} and ${max}`);
    }
    return value;
  };
}

function finite(min: number, max: number): Reader<number> {
  return (value, path) => {
    if (typeof value !== 'number' || !Number.isFinite(value) || value < min || value > max) {
      fail(path, `must be a finite number between ${min} and ${max}`);
    }
    return value;
  };
}

function oneOf<T extends string>(values: readonly T[]): Reader<T> {
  const message = `must be one of ${values.join(', ')}`;
  return (value, path) => {
    if (typeof value !== 'string' || !(values as readonly string[]).includes(value)) fail(path, message);
    return value as T;
  };
}

function list<T>(max: number, read: Reader<T>): Reader<T[]> {
  return (value, path) => {
    if (!Array.isArray(value) || value.length < 1 || value.length > max) {
      fail(path, `must contain between 1 and ${max} entries`);
    }
    const entries: T[] = [];
    for (let index = 0; index < value.length; index += 1) entries.push(read(value[index], `${path}[${index}]`));
    return entries;
  };
}

function setList<T extends string>(values: readonly T[]): Reader<T[]> {
  const readAll = list(values.length, oneOf(values));
  return (value, path) => {
    const entries = readAll(value, path);
    // At most a dozen known values: a scan is cheaper than building a set for every list.
    for (let index = 1; index < entries.length; index += 1) {
      if (entries.lastIndexOf(entries[index], index - 1) >= 0) fail(path, 'contains a duplicate');
    }
    return entries;
  };
}

const identifier: Reader<string> = (value, path) => {
  if (!isCompanionId(value)) {
    fail(path, 'must be a short identifier containing letters, numbers, dots, underscores or hyphens');
  }
  return value;
};

// Lines end up in a bubble on the desktop: nothing that could read as markup, a link or a
// script address, and nothing that breaks the line. One pattern, so a text is scanned once:
// control characters (Cc is exactly U+0000-U+001F and U+007F-U+009F) and the two line
// separators, a tag, a URL scheme, two slashes before a character, a script or file word with
// its colon, www and a dot. Case-insensitive without the u flag, so the ASCII letter ranges keep
// matching only ASCII letters.
const NOT_PLAIN =
  /[\u0000-\u001f\u007f-\u009f\u2028\u2029]|<\/?[a-z][^>]*>|[a-z][a-z0-9+.-]*:\/\/|\/\/[^/\s]|\b(?:data|javascript|vbscript|file):|\bwww\./i;

/** Tells whether a text is a plain line within `cap` code points. */
export function isPlainLine(value: unknown, cap: number): value is string {
  return typeof value === 'string' && value.trim() !== '' && !exceedsCodePoints(value, cap) && !NOT_PLAIN.test(value);
}

function plainLine(cap: number): Reader<string> {
  return (value, path) => {
    if (!isPlainLine(value, cap)) {
      fail(path, `must be a nonempty single line of plain text up to ${cap} characters without URLs or markup`);
    }
    return value;
  };
}

function bilingual(zhCap: number, enCap: number): Reader<BilingualText> {
  return object<BilingualText>([
    ['zh-CN', plainLine(zhCap)],
    ['en', plainLine(enCap)],
  ]);
}

const unit = finite(0, 1);
const emotion = oneOf(COMPANION_EMOTIONS);

const readPersona = object([
  ['name', bilingual(48, 64)],
  ['role', bilingual(256, 512)],
  [
    'traits',
    object([
      ['warmth', unit],
      ['curiosity', unit],
      ['playfulness', unit],
      ['reserve', unit],
      ['patience', unit],
    ]),
  ],
  [
    'voice',
    object([
      ['oralRatio', unit],
      [
        'maxChars',
        object([
          ['zh-CN', integer(4, 160)],
          ['en', integer(8, 320)],
        ]),
      ],
      ['catchphrase', bilingual(160, 320)],
      [
        'emoticons',
        (value: unknown, path: string) => (typeof value === 'boolean' ? value : fail(path, 'must be a boolean')),
      ],
    ]),
  ],
  ['baseline', emotion],
]);

const readThresholds = object<CompanionThresholds>([
  ['comboGapMs', integer(100, 5000)],
  ['comboCount', integer(2, 64)],
  ['burstHz', finite(0.5, 80)],
  ['sustainMs', integer(1000, 86_400_000)],
  ['listenMs', integer(250, 120_000)],
  ['restMs', integer(500, 300_000)],
  ['idleMs', integer(1000, 86_400_000)],
  ['longIdleMs', integer(60_000, 86_400_000)],
  ['breakMs', integer(60_000, 86_400_000)],
  ['breakResetMs', integer(1000, 86_400_000)],
  ['nightStart', integer(0, 23)],
  ['nightEnd', integer(0, 23)],
  ['gestureGapMs', integer(0, 60_000)],
  ['speechGapMs', integer(1000, 86_400_000)],
  ['maxSpeechPerMinute', integer(0, 10)],
  ['historySize', integer(1, 128)],
]);

const readWallLoop = object([
  ['clip', oneOf(WALL_LOOP_CLIPS)],
  ['speed', finite(0.25, 3)],
  ['fallback', oneOf(WALL_LOOP_CLIPS)],
]);

const WEEK_MS = 604_800_000;

const readRule = object<ReactionRule>([
  ['id', identifier],
  ['scene', oneOf(COMPANION_SCENES)],
  ['from', setList(WALL_STATES)],
  ['to', oneOf([...WALL_STATES, 'keep'] as const)],
  ['emotion', emotion],
  ['gesture', oneOf(COMPANION_GESTURES)],
  ['priority', integer(0, 100)],
  ['weight', finite(0.001, 1000)],
  ['cooldownMs', integer(0, WEEK_MS)],
  ['durationMs', integer(0, 30_000)],
  ['speakChance', unit],
]);

const readLine = object<DialogueLine>([
  ['id', identifier],
  ['scenes', setList(COMPANION_SCENES)],
  ['emotions', setList(COMPANION_EMOTIONS)],
  ['length', oneOf(LINE_LENGTHS)],
  ['text', bilingual(160, 320)],
  ['weight', finite(0.001, 1000)],
  ['cooldownMs', integer(0, WEEK_MS)],
  ['minQuietMs', integer(0, 86_400_000)],
]);

const readProfile = object<CompanionProfile>([
  ['version', (value: unknown, path: string) => (value === 1 ? 1 : fail(path, 'must be 1'))],
  ['persona', readPersona],
  ['thresholds', readThresholds],
  ['states', object(WALL_STATES.map((state) => [state, readWallLoop] as const))],
  ['rules', list(256, readRule)],
  ['dialogue', list(1024, readLine)],
]);

function checkThresholdOrder(t: CompanionThresholds): void {
  if (!(t.comboGapMs < t.listenMs && t.listenMs < t.restMs && t.restMs < t.idleMs && t.idleMs < t.longIdleMs)) {
    fail('$.thresholds', 'requires comboGapMs < listenMs < restMs < idleMs < longIdleMs');
  }
  if (!(t.sustainMs > t.comboGapMs)) fail('$.thresholds.sustainMs', 'must exceed the combo gap');
  if (!(t.breakResetMs < t.breakMs)) fail('$.thresholds.breakResetMs', 'must be shorter than breakMs');
  if (t.nightStart === t.nightEnd) fail('$.thresholds.nightEnd', 'must differ from nightStart');
}

const KEEP_SCENES: readonly CompanionScene[] = ['idle', 'longIdle', 'break', 'night'];

function checkWallAttachment(rule: ReactionRule, path: string): void {
  const fromOff = rule.from.includes('offWall');
  if (rule.scene === 'arrive') {
    const onlyOff = rule.from.length === 1 && fromOff;
    if (!onlyOff || rule.to === 'offWall' || rule.to === 'keep') {
      fail(path, 'must enter a wall state from offWall on arrival');
    }
  } else if (rule.scene === 'leave') {
    if (fromOff || rule.to !== 'offWall') fail(path, 'must leave a wall state for offWall');
  } else if (rule.to === 'offWall' || (fromOff && (rule.to !== 'keep' || !KEEP_SCENES.includes(rule.scene)))) {
    fail(path, 'may change wall attachment only on arrival or departure');
  }
  if (rule.gesture !== 'still' && rule.durationMs === 0) fail(`${path}.durationMs`, 'must allow time for the gesture');
}

function liveStates(rule: ReactionRule, sceneRules: readonly ReactionRule[]): Set<WallState> {
  const dominators = sceneRules.filter((other) => other.priority > rule.priority && other.cooldownMs === 0);
  const live = new Set<WallState>();
  for (const state of rule.from) {
    const blocking = dominators.filter((other) => other.from.includes(state));
    const speaksAnyway =
      rule.speakChance > 0 && !blocking.some((other) => other.speakChance > 0 && other.emotion === rule.emotion);
    if (blocking.length === 0 || speaksAnyway) live.add(state);
  }
  return live;
}

function checkReachability(rules: readonly ReactionRule[], live: Map<ReactionRule, Set<WallState>>): void {
  const reached = new Set<WallState>(['offWall']);
  for (let grew = true; grew; ) {
    grew = false;
    for (const rule of rules) {
      if (rule.to === 'keep' || reached.has(rule.to)) continue;
      if ([...(live.get(rule) ?? [])].some((state) => reached.has(state))) {
        reached.add(rule.to);
        grew = true;
      }
    }
  }
  for (const state of WALL_STATES) {
    if (!reached.has(state)) fail('$.rules', `cannot reach state ${state} from offWall`);
    const left = rules.some((rule) => rule.scene === 'leave' && rule.from.includes(state));
    if (state !== 'offWall' && !left) fail('$.rules', `cannot leave wall state ${state}`);
  }
}

function checkRules(rules: readonly ReactionRule[]): Map<CompanionScene, ReactionRule[]> {
  const byScene = new Map<CompanionScene, ReactionRule[]>(COMPANION_SCENES.map((scene) => [scene, []]));
  rules.forEach((rule, index) => {
    checkWallAttachment(rule, `$.rules[${index}]`);
    byScene.get(rule.scene)?.push(rule);
  });
  const live = new Map<ReactionRule, Set<WallState>>();
  for (const scene of COMPANION_SCENES) {
    const sceneRules = byScene.get(scene) ?? [];
    if (sceneRules.length === 0) fail('$.rules', `requires a reaction for scene ${scene}`);
    for (const rule of sceneRules) {
      const states = liveStates(rule, sceneRules);
      if (states.size === 0) fail('$.rules', `contains permanently shadowed reaction ${rule.id}`);
      live.set(rule, states);
    }
  }
  checkReachability(rules, live);
  return byScene;
}

function checkUniqueIds(profile: CompanionProfile): void {
  const seen = new Set<string>();
  for (const entries of [profile.rules, profile.dialogue]) {
    for (let index = 0; index < entries.length; index += 1) {
      const { id } = entries[index];
      if (seen.has(id)) fail('$.rules / $.dialogue', `contains duplicate ID ${id}`);
      seen.add(id);
    }
  }
}

function quietReachable(scene: CompanionScene, quietMs: number, t: CompanionThresholds): boolean {
  switch (scene) {
    case 'tap':
    case 'run':
    case 'burst':
    case 'sustain':
      return quietMs <= t.comboGapMs;
    case 'pause':
      return quietMs < t.restMs;
    case 'idle':
    case 'night':
      return quietMs < t.longIdleMs;
    case 'break':
      return quietMs < t.breakResetMs;
    default:
      return true;
  }
}

// Per scene (by its position), the emotions of its rules as bits.
function ruleEmotionsByScene(byScene: Map<CompanionScene, ReactionRule[]>): number[] {
  return COMPANION_SCENES.map((scene) => emotionBits((byScene.get(scene) ?? []).map((rule) => rule.emotion)));
}

function checkLineTexts(line: DialogueLine, path: string, maxChars: Record<CompanionLocale, number>, seen: Set<string>): void {
  for (let l = 0; l < COMPANION_LOCALES.length; l += 1) {
    const locale = COMPANION_LOCALES[l];
    const text = line.text[locale];
    if (exceedsCodePoints(text, maxChars[locale])) fail(`${path}.text.${locale}`, 'exceeds persona.voice.maxChars');
    const normal = comparableText(text);
    for (let s = 0; s < line.scenes.length; s += 1) {
      const key = `${line.scenes[s]}/${locale}/${normal}`;
      if (seen.has(key)) fail(`${path}.text.${locale}`, `duplicates an existing line in ${line.scenes[s]}`);
      seen.add(key);
    }
  }
}

function checkLineReach(line: DialogueLine, path: string, t: CompanionThresholds, ruleEmotions: readonly number[]): void {
  const lineEmotions = emotionBits(line.emotions);
  let offered = 0;
  for (let s = 0; s < line.scenes.length; s += 1) {
    const scene = line.scenes[s];
    if (!quietReachable(scene, line.minQuietMs, t)) fail(`${path}.minQuietMs`, `cannot be reached during scene ${scene}`);
    const sceneEmotions = ruleEmotions[SCENE_INDEX[scene]];
    if ((sceneEmotions & lineEmotions) === 0) fail(`${path}.scenes`, `has no reaction matching the line's emotions in ${scene}`);
    offered |= sceneEmotions;
  }
  for (let e = 0; e < line.emotions.length; e += 1) {
    if ((offered & EMOTION_BIT[line.emotions[e]]) === 0) fail(`${path}.emotions`, `has no matching reaction for ${line.emotions[e]}`);
  }
}

function checkLines(profile: CompanionProfile, ruleEmotions: readonly number[]): void {
  const seenTexts = new Set<string>();
  for (let index = 0; index < profile.dialogue.length; index += 1) {
    const line = profile.dialogue[index];
    const path = `$.dialogue[${index}]`;
    checkLineTexts(line, path, profile.persona.voice.maxChars, seenTexts);
    checkLineReach(line, path, profile.thresholds, ruleEmotions);
  }
}

function checkCoverage(profile: CompanionProfile, byScene: Map<CompanionScene, ReactionRule[]>): void {
  // One pass over the lines: per scene, whether any line has it and the emotions those lines carry.
  const spoken = COMPANION_SCENES.map(() => false);
  const carried = COMPANION_SCENES.map(() => 0);
  for (let index = 0; index < profile.dialogue.length; index += 1) {
    const line = profile.dialogue[index];
    const lineEmotions = emotionBits(line.emotions);
    for (let s = 0; s < line.scenes.length; s += 1) {
      spoken[SCENE_INDEX[line.scenes[s]]] = true;
      carried[SCENE_INDEX[line.scenes[s]]] |= lineEmotions;
    }
  }
  COMPANION_SCENES.forEach((scene, position) => {
    if (!spoken[position]) fail('$.dialogue', `requires dialogue for scene ${scene}`);
    for (const rule of byScene.get(scene) ?? []) {
      if (rule.speakChance > 0 && (carried[position] & EMOTION_BIT[rule.emotion]) === 0) {
        fail('$.dialogue', `has no matching line for reaction ${rule.id}`);
      }
    }
  });
}

/**
 * Reads a profile's JSON text and returns a fresh copy holding the known fields only, keys in
 * their documented order; throws a `CompanionProfileError` at the first violation.
 */
export function validateCompanionProfile(text: unknown): CompanionProfile {
  const tooLarge = typeof text !== 'string' || exceedsUtf8Bytes(text, COMPANION_PROFILE_MAX_BYTES);
  if (tooLarge) fail('$', 'must be UTF-8 JSON of at most 256 KiB');
  let document: unknown;
  try {
    document = JSON.parse(text as string);
  } catch {
    fail('$', 'is not valid JSON');
  }
  const profile = readProfile(document, '$');
  checkThresholdOrder(profile.thresholds);
  const byScene = checkRules(profile.rules);
  checkUniqueIds(profile);
  for (const locale of COMPANION_LOCALES) {
    if (exceedsCodePoints(profile.persona.voice.catchphrase[locale], profile.persona.voice.maxChars[locale])) {
      fail(`$.persona.voice.catchphrase.${locale}`, 'exceeds maxChars');
    }
  }
  checkLines(profile, ruleEmotionsByScene(byScene));
  checkCoverage(profile, byScene);
  return profile;
}
