// Builds the profile a window runs from the built-in script, the chosen persona preset, the
// user's overlay, the dialogue packs, the skin and the clock. Whatever the user combined, the
// result goes through the strict validator: the engine gets a valid profile or nothing.
import { builtinDialoguePacks, skinDialoguePacks } from './builtinDialoguePacks';
import { defaultCompanionOverlay, normaliseBilingualText, parseCompanionOverlay, timingGroupScenes } from './companionOverlay';
import type { CompanionOverlay, PinnedLine, PinnedLineFrequency } from './companionOverlay';
import {
  COMPANION_LOCALES,
  COMPANION_SCENES,
  EMOTION_BIT,
  SCENE_INDEX,
  codePointLength,
  comparableText,
  emotionBits,
  type BilingualText,
  type CompanionEmotion,
  type CompanionLocale,
  type CompanionPersona,
  type CompanionProfile,
  type CompanionScene,
  type CompanionThresholds,
  type DialogueLine,
  type LineLength,
  type ReactionRule,
} from './companionProfile';
import { validateCompanionProfile } from './companionValidator';
import { defaultCompanionProfile } from './defaultCompanionProfile';
import { matchesWhen, parseCompanionPack, type DialoguePack, type PackLine, type QuarantineEntry } from './dialoguePackFormat';
import { getPersonaPreset, presetRuleWeight, type PersonaPreset, type PersonaSliders, type TempoMode } from './personaPresets';
import type { CompanionSnapshot } from '../host/records';

export interface CompanionBundle {
  config: CompanionProfile;
  overlay: CompanionOverlay;
  externalPacks: DialoguePack[];
  quarantined: QuarantineEntry[];
  legacyRawOverride: boolean;
}

export interface AssembleOptions {
  now?: Date;
  activeSkin?: string;
  snapshot?: CompanionSnapshot | null;
  rawOverlayJson?: string;
}

const PRESET_LINE_STOP = 980;
const MAX_LINES = 1024;
const WEEK_MS = 604_800_000;
const DAY_MS = 86_400_000;

const round3 = (value: number) => Math.round(value * 1000) / 1000;
const clamp = (value: number, min: number, max: number) => Math.min(max, Math.max(min, value));

/** Length class of a text by its code points: up to 11 short, up to 21 medium, else long. */
export function lineLengthClass(text: string): LineLength {
  const length = codePointLength(text);
  return length <= 11 ? 'short' : length <= 21 ? 'medium' : 'long';
}

const PICTOGRAPH = /\p{Extended_Pictographic}|[:;=][-^]?[()DP]|\^[_-]\^/u;

/** Whether a text holds an emoji or a text emoticon such as :-) or ^_^. */
export function hasEmojiOrEmoticon(text: string): boolean {
  return PICTOGRAPH.test(text);
}

/** The largest quiet time a line may ask for in a scene and still be spoken there. */
export function maxQuietForScene(scene: CompanionScene, t: CompanionThresholds): number {
  switch (scene) {
    case 'tap':
    case 'run':
    case 'burst':
    case 'sustain':
      return t.comboGapMs;
    case 'pause':
      return Math.max(0, t.restMs - 100);
    case 'idle':
    case 'night':
      return Math.max(0, t.longIdleMs - 1000);
    case 'break':
      return Math.max(0, t.breakResetMs - 1000);
    default:
      return DAY_MS;
  }
}

const PINNED_WEIGHTS: Record<PinnedLineFrequency, { weight: number; cooldownMs: number }> = {
  occasional: { weight: 0.9, cooldownMs: 120_000 },
  normal: { weight: 1.45, cooldownMs: 120_000 },
  signature: { weight: 2.1, cooldownMs: 30_000 },
};

export function pinnedLineWeight(frequency: PinnedLineFrequency): { weight: number; cooldownMs: number } {
  return { ...PINNED_WEIGHTS[frequency] };
}

/** The persona's traits and voice shifted by the chosen sliders relative to the preset's own. */
export function applyPersonaSliders(persona: CompanionPersona, sliders: PersonaSliders, defaults: PersonaSliders): CompanionPersona {
  const ds = clamp(sliders.sharpness, -1, 1) - defaults.sharpness;
  const dl = clamp(sliders.liveliness, -1, 1) - defaults.liveliness;
  const dv = clamp(sliders.verbosity, -1, 1) - defaults.verbosity;
  const fit = (value: number) => clamp(value, 0.05, 0.98);
  const t = persona.traits;
  return {
    ...persona,
    traits: {
      warmth: fit(t.warmth - 0.28 * ds + 0.08 * dl),
      curiosity: fit(t.curiosity + 0.1 * ds + 0.15 * dl),
      playfulness: fit(t.playfulness + 0.34 * dl),
      reserve: fit(t.reserve - 0.36 * dl + 0.08 * ds),
      patience: fit(t.patience - 0.2 * ds + 0.12 * dv),
    },
    voice: { ...persona.voice, oralRatio: fit(persona.voice.oralRatio - 0.32 * dv + 0.08 * dl) },
  };
}

const SILENT_SCENES: readonly CompanionScene[] = ['run', 'burst', 'sustain', 'pause', 'rest', 'idle', 'longIdle'];

/** Speech limits and chances for the tempo; a running mute silences the character afterwards. */
export function applyTempoMode(thresholds: CompanionThresholds, rules: ReactionRule[], tempo: TempoMode, muted: boolean): void {
  if (tempo === 'silent') {
    Object.assign(thresholds, { speechGapMs: 45_000, maxSpeechPerMinute: 1, breakMs: 3_600_000 });
    for (const rule of rules) if (SILENT_SCENES.includes(rule.scene)) rule.speakChance = 0;
  } else if (tempo === 'lively') {
    Object.assign(thresholds, { speechGapMs: 10_000, maxSpeechPerMinute: 4 });
    for (const rule of rules) {
      if (rule.speakChance > 0 && rule.speakChance < 1) rule.speakChance = clamp(round3(rule.speakChance * 1.35), 0, 1);
    }
  }
  if (muted) thresholds.maxSpeechPerMinute = 0;
}

type SceneEmotions = Map<CompanionScene, CompanionEmotion[]>;

// The scene emotions by scene position: the list (its order matters) and the same set as bits.
// Thousands of pack lines are resolved against it, so a resolution allocates only its result.
interface SceneEmotionTable {
  lists: readonly (readonly CompanionEmotion[])[];
  bits: readonly number[];
}

function sceneEmotionTable(r: SceneEmotions): SceneEmotionTable {
  const lists = COMPANION_SCENES.map((scene) => r.get(scene) ?? []);
  return { lists, bits: lists.map(emotionBits) };
}

interface Pairs {
  scenes: CompanionScene[];
  emotions: CompanionEmotion[];
}

// The line's scenes without repeats, in order, whose scene emotions share a bit with `mask`.
function distinctScenes(scenes: readonly CompanionScene[], table: SceneEmotionTable, mask: number): CompanionScene[] {
  const kept: CompanionScene[] = [];
  let seen = 0;
  for (let index = 0; index < scenes.length; index += 1) {
    const position = SCENE_INDEX[scenes[index]];
    if ((seen & (1 << position)) !== 0) continue;
    seen |= 1 << position;
    if ((table.bits[position] & mask) !== 0) kept.push(scenes[index]);
  }
  return kept;
}

function relaxedPairs(scenes: readonly CompanionScene[], emotions: readonly CompanionEmotion[], table: SceneEmotionTable): Pairs {
  const wanted = emotionBits(emotions);
  const chosen: CompanionEmotion[] = [];
  let chosenBits = 0;
  let seen = 0;
  for (let index = 0; index < scenes.length; index += 1) {
    const position = SCENE_INDEX[scenes[index]];
    if ((seen & (1 << position)) !== 0) continue;
    seen |= 1 << position;
    const offered = table.bits[position];
    // The line's emotions the scene offers, else the scene's first emotion.
    const picks = (offered & wanted) !== 0 ? emotions : table.lists[position].slice(0, 1);
    for (const emotion of picks) {
      const bit = EMOTION_BIT[emotion];
      if ((offered & bit) === 0 || (chosenBits & bit) !== 0) continue;
      chosen.push(emotion);
      chosenBits |= bit;
    }
  }
  return { scenes: distinctScenes(scenes, table, chosenBits), emotions: chosen };
}

function reachablePairs(
  scenes: readonly CompanionScene[],
  emotions: readonly CompanionEmotion[],
  table: SceneEmotionTable,
  mode: 'strict' | 'relaxed',
): Pairs {
  if (mode === 'relaxed') return relaxedPairs(scenes, emotions, table);
  const kept = distinctScenes(scenes, table, emotionBits(emotions));
  if (kept.length === 0) return relaxedPairs(scenes, emotions, table);
  let offered = 0;
  for (const scene of kept) offered |= table.bits[SCENE_INDEX[scene]];
  return { scenes: kept, emotions: emotions.filter((emotion) => (offered & EMOTION_BIT[emotion]) !== 0) };
}

/** The scenes and emotions of a line that the rules can actually reach. */
export function resolveReachablePairs(
  lineScenes: readonly CompanionScene[],
  emotions: readonly CompanionEmotion[],
  r: SceneEmotions,
  mode: 'strict' | 'relaxed',
): Pairs {
  return reachablePairs(lineScenes, emotions, sceneEmotionTable(r), mode);
}

// Collects the added lines in order. Only the first 1,024 reach the profile; a line added after
// them still claims its texts in its scenes, counts for coverage and widens maxChars, and
// nothing else about it can show, so no line record or id is made for it.
class LineCollector {
  readonly lines: DialogueLine[] = [];
  added = 0;
  // The most code points of any added line's text, per language.
  readonly widest: Record<CompanionLocale, number> = { 'zh-CN': 0, en: 0 };
  private readonly ids: Set<string>;
  // Per language, the scenes (as bits by scene position) each compared text already speaks in.
  private readonly spokenZh = new Map<string, number>();
  private readonly spokenEn = new Map<string, number>();
  // Per scene position, the emotions (as bits) of the added lines that have the scene, and
  // whether any has it: coverage asks in constant time.
  private readonly coveredEmotions: number[] = COMPANION_SCENES.map(() => 0);
  private coveredScenes = 0;

  constructor(
    rules: readonly ReactionRule[],
    private readonly sceneEmotions: SceneEmotionTable,
    private readonly thresholds: CompanionThresholds,
    private readonly starred: ReadonlySet<string>,
  ) {
    this.ids = new Set(rules.map((rule) => rule.id));
  }

  private freeId(id: string): string {
    if (!this.ids.has(id)) return id;
    for (let n = 2; ; n += 1) {
      const candidate = `${id.slice(0, 56)}_${n}`;
      if (!this.ids.has(candidate)) return candidate;
    }
  }

  has(scene: CompanionScene, emotion?: CompanionEmotion): boolean {
    const position = SCENE_INDEX[scene];
    if ((this.coveredScenes & (1 << position)) === 0) return false;
    return !emotion || (this.coveredEmotions[position] & EMOTION_BIT[emotion]) !== 0;
  }

  // The candidate's scenes in which neither of its texts is spoken yet.
  private freshScenes(scenes: CompanionScene[], zh: string, en: string): CompanionScene[] {
    const spoken = (this.spokenZh.get(zh) ?? 0) | (this.spokenEn.get(en) ?? 0);
    if (spoken === 0) return scenes;
    return scenes.filter((scene) => (spoken & (1 << SCENE_INDEX[scene])) === 0);
  }

  /**
   * Adds a line unless its texts already speak in all its scenes. `resolved` says its scenes and
   * emotions come from the relaxed resolution: the strict one keeps those unless scenes were
   * dropped here, so it runs only then.
   */
  add(candidate: DialogueLine, resolved = false): boolean {
    const zh = comparableText(candidate.text['zh-CN']);
    const en = comparableText(candidate.text.en);
    const fresh = this.freshScenes(candidate.scenes, zh, en);
    if (fresh.length === 0) return false;
    const { scenes, emotions } =
      resolved && fresh === candidate.scenes
        ? { scenes: fresh, emotions: candidate.emotions }
        : reachablePairs(fresh, candidate.emotions, this.sceneEmotions, 'strict');
    if (scenes.length === 0 || emotions.length === 0) return false;
    let sceneBits = 0;
    for (const scene of scenes) sceneBits |= 1 << SCENE_INDEX[scene];
    this.spokenZh.set(zh, (this.spokenZh.get(zh) ?? 0) | sceneBits);
    this.spokenEn.set(en, (this.spokenEn.get(en) ?? 0) | sceneBits);
    const lineEmotions = emotionBits(emotions);
    for (const scene of scenes) this.coveredEmotions[SCENE_INDEX[scene]] |= lineEmotions;
    this.coveredScenes |= sceneBits;
    this.widen(candidate.text);
    this.added += 1;
    if (this.lines.length < MAX_LINES) this.lines.push(this.record(candidate, scenes, emotions));
    return true;
  }

  private widen(text: BilingualText): void {
    for (const locale of COMPANION_LOCALES) {
      // A text of no more UTF-16 units than the widest so far cannot be wider: most are not counted.
      if (text[locale].length > this.widest[locale]) {
        this.widest[locale] = Math.max(this.widest[locale], codePointLength(text[locale]));
      }
    }
  }

  private record(candidate: DialogueLine, scenes: CompanionScene[], emotions: CompanionEmotion[]): DialogueLine {
    let quietCap = Infinity;
    for (const scene of scenes) quietCap = Math.min(quietCap, maxQuietForScene(scene, this.thresholds));
    const starFactor = this.starred.has(candidate.id) ? 1.5 : 1;
    const id = this.freeId(candidate.id);
    this.ids.add(id);
    return {
      id,
      scenes,
      emotions,
      length: candidate.length,
      text: { 'zh-CN': candidate.text['zh-CN'], en: candidate.text.en },
      weight: clamp(round3(candidate.weight * starFactor), 0.001, 1000),
      cooldownMs: clamp(Math.trunc(candidate.cooldownMs), 0, WEEK_MS),
      minQuietMs: clamp(Math.trunc(candidate.minQuietMs), 0, quietCap),
    };
  }
}

function resolvePersona(overlay: CompanionOverlay): { base: PersonaPreset; persona: CompanionPersona } {
  const custom = overlay.customPresets.find((preset) => preset.id === overlay.activePresetId);
  const base = getPersonaPreset(custom ? custom.basePresetId : overlay.activePresetId);
  const sliders = overlay.overrides?.sliders ?? custom?.sliders ?? base.defaultSliders;
  let persona = applyPersonaSliders(structuredClone(base.persona), sliders, base.defaultSliders);
  if (custom) {
    persona.name = { ...custom.name };
    persona.voice = { ...persona.voice, catchphrase: { ...custom.catchphrase }, emoticons: custom.emoticons };
  }
  const name = normaliseBilingualText(overlay.overrides?.name, 48, 64);
  const catchphrase = normaliseBilingualText(overlay.overrides?.catchphrase, 160, 320);
  if (name) persona = { ...persona, name };
  if (catchphrase) persona.voice = { ...persona.voice, catchphrase };
  if (typeof overlay.overrides?.emoticons === 'boolean') persona.voice = { ...persona.voice, emoticons: overlay.overrides.emoticons };
  return { base, persona };
}

type PackSource = Pick<DialoguePack, 'id'> & { dialogue: readonly PackLine[] };

function lineSources(overlay: CompanionOverlay, activeSkin: string, externalPacks: readonly DialoguePack[]): PackSource[] {
  const sources: PackSource[] = [];
  const skinPack = skinDialoguePacks[activeSkin as keyof typeof skinDialoguePacks];
  if (overlay.skinToneLinkEnabled && skinPack && !overlay.activePackIds.includes('pack.guochao_elegance')) sources.push(skinPack);
  for (const id of overlay.activePackIds) {
    const pack = builtinDialoguePacks.find((p) => p.id === id) ?? externalPacks.find((p) => p.id === id);
    if (pack) sources.push(pack);
  }
  return sources;
}

function sceneEmotionsOf(rules: readonly ReactionRule[]): SceneEmotionTable {
  const map: SceneEmotions = new Map(COMPANION_SCENES.map((scene) => [scene, [] as CompanionEmotion[]]));
  for (const rule of rules) {
    const list = map.get(rule.scene) ?? [];
    if (!list.includes(rule.emotion)) list.push(rule.emotion);
  }
  return sceneEmotionTable(map);
}

function addPinnedLine(collector: LineCollector, line: PinnedLine, table: SceneEmotionTable): boolean {
  const pairs = reachablePairs(line.scenes ?? timingGroupScenes[line.timingGroup], [line.emotion], table, 'relaxed');
  return collector.add({
    id: line.id,
    scenes: pairs.scenes,
    emotions: pairs.emotions,
    length: lineLengthClass(line.text['zh-CN']),
    text: line.text,
    ...pinnedLineWeight(line.frequency),
    minQuietMs: 0,
  }, true);
}

function addPackLines(collector: LineCollector, source: PackSource, context: AssemblyContext): void {
  for (const line of source.dialogue) {
    if (context.muted.has(line.id) || !matchesWhen(line.when, context.now)) continue;
    const text = normaliseBilingualText(line.text, 160, 320);
    if (!text) {
      context.reports.push({ source: source.id, entryId: line.id, reason: 'invalid plain text or exceeds 160/320 chars' });
      continue;
    }
    const pairs = reachablePairs(line.scenes, line.emotions, context.sceneEmotions, 'relaxed');
    collector.add({
      id: line.id,
      scenes: pairs.scenes,
      emotions: pairs.emotions,
      length: line.length ?? lineLengthClass(text['zh-CN']),
      text,
      weight: line.weight ?? 1.35,
      cooldownMs: line.cooldownMs ?? 900_000,
      minQuietMs: line.minQuietMs ?? 0,
    }, true);
  }
}

interface AssemblyContext {
  now: Date;
  muted: ReadonlySet<string>;
  sceneEmotions: SceneEmotionTable;
  reports: QuarantineEntry[];
}

// A scene or a speaking reaction the chosen lines leave without words gets the first fitting
// line of the preset, then of the built-in script, muted or not.
function coverScenes(collector: LineCollector, rules: readonly ReactionRule[], candidates: readonly DialogueLine[]): void {
  const addFirst = (fits: (line: DialogueLine) => boolean) => {
    for (const line of candidates) if (fits(line) && collector.add(line)) return;
  };
  for (const scene of COMPANION_SCENES) {
    if (!collector.has(scene)) addFirst((line) => line.scenes.includes(scene));
    for (const rule of rules) {
      if (rule.scene !== scene || rule.speakChance <= 0 || collector.has(scene, rule.emotion)) continue;
      addFirst((line) => line.scenes.includes(scene) && line.emotions.includes(rule.emotion));
    }
  }
}

function widenMaxChars(persona: CompanionPersona, collector: LineCollector): void {
  const widest = (locale: CompanionLocale) =>
    Math.max(persona.voice.maxChars[locale], codePointLength(persona.voice.catchphrase[locale]), collector.widest[locale]);
  persona.voice = {
    ...persona.voice,
    maxChars: { 'zh-CN': clamp(widest('zh-CN'), 4, 160), en: clamp(widest('en'), 8, 320) },
  };
}

function legacyBundle(text: string, fileProblems: QuarantineEntry[]): CompanionBundle {
  return {
    config: validateCompanionProfile(text),
    overlay: defaultCompanionOverlay(),
    externalPacks: [],
    quarantined: fileProblems,
    legacyRawOverride: true,
  };
}

// The files the back end could not use are the configuration's problems too.
function fileProblemReports(snapshot: CompanionSnapshot | null): QuarantineEntry[] {
  return (snapshot?.fileProblems ?? []).map((problem) => ({ source: problem.file, reason: problem.reason }));
}

/** Assembles and validates a window's profile; throws the validator's error when it cannot. */
export function assembleCompanionConfig(options: AssembleOptions = {}): CompanionBundle {
  const now = options.now ?? new Date();
  const snapshot = options.snapshot ?? null;
  if (snapshot?.legacyOverride && !snapshot.customOverlay && options.rawOverlayJson === undefined) {
    return legacyBundle(snapshot.legacyOverride, fileProblemReports(snapshot));
  }
  const parsedOverlay = parseCompanionOverlay(options.rawOverlayJson ?? snapshot?.customOverlay ?? null);
  const overlay = parsedOverlay.overlay;
  const reports = [...fileProblemReports(snapshot), ...parsedOverlay.quarantined];
  const externalPacks: DialoguePack[] = [];
  for (const file of snapshot?.externalPacks ?? []) {
    const parsed = parseCompanionPack(file.content, file.filename);
    reports.push(...parsed.quarantined);
    if (parsed.pack) externalPacks.push(parsed.pack);
  }
  const { base, persona } = resolvePersona(overlay);
  const muted = typeof overlay.muteUntilMs === 'number' && overlay.muteUntilMs > now.getTime();
  const thresholds = { ...defaultCompanionProfile.thresholds };
  const rules = defaultCompanionProfile.rules.map((rule) => ({ ...rule, from: [...rule.from], weight: presetRuleWeight(rule, base) }));
  applyTempoMode(thresholds, rules, overlay.tempoMode, muted);
  const context: AssemblyContext = { now, muted: new Set(overlay.mutedLineIds), sceneEmotions: sceneEmotionsOf(rules), reports };
  const collector = new LineCollector(rules, context.sceneEmotions, thresholds, new Set(overlay.starredLineIds));
  for (const line of overlay.pinnedLines) {
    if (!line.enabled || context.muted.has(line.id)) continue;
    if (addPinnedLine(collector, line, context.sceneEmotions) && hasEmojiOrEmoticon(`${line.text['zh-CN']} ${line.text.en}`)) {
      persona.voice = { ...persona.voice, emoticons: true };
    }
  }
  for (const source of lineSources(overlay, options.activeSkin ?? 'classic', externalPacks)) addPackLines(collector, source, context);
  for (const line of base.dialogue) {
    if (collector.added >= PRESET_LINE_STOP) break;
    if (!context.muted.has(line.id)) collector.add(line);
  }
  coverScenes(collector, rules, [...base.dialogue, ...defaultCompanionProfile.dialogue]);
  widenMaxChars(persona, collector);
  const profile = {
    version: 1,
    persona,
    thresholds,
    states: defaultCompanionProfile.states,
    rules,
    dialogue: collector.lines,
  };
  const config = validateCompanionProfile(JSON.stringify(profile));
  return { config, overlay, externalPacks, quarantined: reports, legacyRawOverride: false };
}

let lastBundle: CompanionBundle | null = null;

/** Remembers the page's latest assembled bundle (any loader of the page). */
export function rememberCompanionBundle(bundle: CompanionBundle): void {
  lastBundle = bundle;
}

export function getLastCompanionBundle(): CompanionBundle | null {
  return lastBundle;
}

export function getCompanionBundleOrDefault(): CompanionBundle {
  return (
    lastBundle ?? {
      config: defaultCompanionProfile as CompanionProfile,
      overlay: defaultCompanionOverlay(),
      externalPacks: [],
      quarantined: [],
      legacyRawOverride: false,
    }
  );
}
