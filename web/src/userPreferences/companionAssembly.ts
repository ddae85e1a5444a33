// Builds the profile a window runs from the built-in script, the chosen persona preset, the
// user's overlay, the dialogue packs, the skin and the clock. Whatever the user combined, the
// result goes through the strict validator: the engine gets a valid profile or nothing.
import { builtinDialoguePacks, skinDialoguePacks } from './builtinDialoguePacks';
import { defaultCompanionOverlay, normaliseBilingualText, parseCompanionOverlay, timingGroupScenes } from './companionOverlay';
import type { CompanionOverlay, PinnedLine, PinnedLineFrequency } from './companionOverlay';
import {
  COMPANION_EMOTIONS,
  COMPANION_LOCALES,
  COMPANION_SCENES,
  codePointLength,
  type BilingualText,
  type CompanionEmotion,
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
import type { CompanionSnapshot } from './records';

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

interface Candidate {
  id: string;
  scenes: readonly CompanionScene[];
  emotions: readonly CompanionEmotion[];
  length: LineLength;
  text: BilingualText;
  weight: number;
  cooldownMs: number;
  minQuietMs: number;
}

function relaxedPairs(scenes: readonly CompanionScene[], emotions: readonly CompanionEmotion[], r: SceneEmotions) {
  const chosen: CompanionEmotion[] = [];
  for (const scene of scenes) {
    const offered = r.get(scene) ?? [];
    const matching = emotions.filter((emotion) => offered.includes(emotion));
    for (const emotion of matching.length > 0 ? matching : offered.slice(0, 1)) {
      if (!chosen.includes(emotion)) chosen.push(emotion);
    }
  }
  return { scenes: scenes.filter((scene) => (r.get(scene) ?? []).some((e) => chosen.includes(e))), emotions: chosen };
}

/** The scenes and emotions of a line that the rules can actually reach. */
export function resolveReachablePairs(
  lineScenes: readonly CompanionScene[],
  emotions: readonly CompanionEmotion[],
  r: SceneEmotions,
  mode: 'strict' | 'relaxed',
): { scenes: CompanionScene[]; emotions: CompanionEmotion[] } {
  const scenes = [...new Set(lineScenes)];
  if (mode === 'relaxed') return relaxedPairs(scenes, emotions, r);
  const kept = scenes.filter((scene) => (r.get(scene) ?? []).some((e) => emotions.includes(e)));
  if (kept.length === 0) return relaxedPairs(scenes, emotions, r);
  return { scenes: kept, emotions: emotions.filter((e) => kept.some((scene) => (r.get(scene) ?? []).includes(e))) };
}

const SCENE_BITS = new Map<CompanionScene, number>(COMPANION_SCENES.map((scene, index) => [scene, 1 << index]));
const EMOTION_BITS = new Map<CompanionEmotion, number>(COMPANION_EMOTIONS.map((emotion, index) => [emotion, 1 << index]));

class LineCollector {
  readonly lines: DialogueLine[] = [];
  private readonly ids: Set<string>;
  // Per language, the scenes (as bits) each compared text already speaks in.
  private readonly spokenIn = COMPANION_LOCALES.map(() => new Map<string, number>());
  // Per scene bit, the emotions (as bits) of the added lines that have the scene: coverage asks in
  // constant time, and thousands of pack lines allocate nothing here.
  private readonly coveredEmotions = new Map<number, number>();

  constructor(
    rules: readonly ReactionRule[],
    private readonly sceneEmotions: SceneEmotions,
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

  private static comparableTexts(text: BilingualText): string[] {
    return COMPANION_LOCALES.map((locale) => text[locale].trim().normalize('NFC'));
  }

  private isSpoken(scene: CompanionScene, texts: readonly string[]): boolean {
    const bit = SCENE_BITS.get(scene) ?? 0;
    return texts.some((text, locale) => ((this.spokenIn[locale].get(text) ?? 0) & bit) !== 0);
  }

  private markSpoken(scene: CompanionScene, texts: readonly string[]): void {
    const bit = SCENE_BITS.get(scene) ?? 0;
    texts.forEach((text, locale) => this.spokenIn[locale].set(text, (this.spokenIn[locale].get(text) ?? 0) | bit));
  }

  has(scene: CompanionScene, emotion?: CompanionEmotion): boolean {
    const emotions = this.coveredEmotions.get(SCENE_BITS.get(scene) ?? 0);
    if (emotions === undefined) return false;
    return !emotion || (emotions & (EMOTION_BITS.get(emotion) ?? 0)) !== 0;
  }

  add(candidate: Candidate): boolean {
    const texts = LineCollector.comparableTexts(candidate.text);
    const fresh = candidate.scenes.filter((scene) => !this.isSpoken(scene, texts));
    if (fresh.length === 0) return false;
    const { scenes, emotions } = resolveReachablePairs(fresh, candidate.emotions, this.sceneEmotions, 'strict');
    if (scenes.length === 0 || emotions.length === 0) return false;
    let quietCap = Infinity;
    for (const scene of scenes) quietCap = Math.min(quietCap, maxQuietForScene(scene, this.thresholds));
    const starFactor = this.starred.has(candidate.id) ? 1.5 : 1;
    const id = this.freeId(candidate.id);
    this.ids.add(id);
    this.lines.push({
      id,
      scenes,
      emotions,
      length: candidate.length,
      text: { 'zh-CN': candidate.text['zh-CN'], en: candidate.text.en },
      weight: clamp(round3(candidate.weight * starFactor), 0.001, 1000),
      cooldownMs: clamp(Math.trunc(candidate.cooldownMs), 0, WEEK_MS),
      minQuietMs: clamp(Math.trunc(candidate.minQuietMs), 0, quietCap),
    });
    let emotionBits = 0;
    for (const emotion of emotions) emotionBits |= EMOTION_BITS.get(emotion) ?? 0;
    for (const scene of scenes) {
      this.markSpoken(scene, texts);
      const sceneBit = SCENE_BITS.get(scene) ?? 0;
      this.coveredEmotions.set(sceneBit, (this.coveredEmotions.get(sceneBit) ?? 0) | emotionBits);
    }
    return true;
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

function sceneEmotionsOf(rules: readonly ReactionRule[]): SceneEmotions {
  const map: SceneEmotions = new Map(COMPANION_SCENES.map((scene) => [scene, [] as CompanionEmotion[]]));
  for (const rule of rules) {
    const list = map.get(rule.scene) ?? [];
    if (!list.includes(rule.emotion)) list.push(rule.emotion);
  }
  return map;
}

function addPinnedLine(collector: LineCollector, line: PinnedLine, r: SceneEmotions): boolean {
  const pairs = resolveReachablePairs(line.scenes ?? timingGroupScenes[line.timingGroup], [line.emotion], r, 'relaxed');
  return collector.add({
    id: line.id,
    ...pairs,
    length: lineLengthClass(line.text['zh-CN']),
    text: line.text,
    ...pinnedLineWeight(line.frequency),
    minQuietMs: 0,
  });
}

function addPackLines(collector: LineCollector, source: PackSource, context: AssemblyContext): void {
  for (const line of source.dialogue) {
    if (context.muted.has(line.id) || !matchesWhen(line.when, context.now)) continue;
    const text = normaliseBilingualText(line.text, 160, 320);
    if (!text) {
      context.reports.push({ source: source.id, entryId: line.id, reason: 'invalid plain text or exceeds 160/320 chars' });
      continue;
    }
    collector.add({
      id: line.id,
      ...resolveReachablePairs(line.scenes, line.emotions, context.sceneEmotions, 'relaxed'),
      length: line.length ?? lineLengthClass(text['zh-CN']),
      text,
      weight: line.weight ?? 1.35,
      cooldownMs: line.cooldownMs ?? 900_000,
      minQuietMs: line.minQuietMs ?? 0,
    });
  }
}

interface AssemblyContext {
  now: Date;
  muted: ReadonlySet<string>;
  sceneEmotions: SceneEmotions;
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

function widenMaxChars(persona: CompanionPersona, lines: readonly DialogueLine[]): void {
  const widest = (locale: 'zh-CN' | 'en') =>
    Math.max(
      persona.voice.maxChars[locale],
      codePointLength(persona.voice.catchphrase[locale]),
      ...lines.map((line) => codePointLength(line.text[locale])),
    );
  persona.voice = {
    ...persona.voice,
    maxChars: { 'zh-CN': clamp(widest('zh-CN'), 4, 160), en: clamp(widest('en'), 8, 320) },
  };
}

function legacyBundle(text: string): CompanionBundle {
  return {
    config: validateCompanionProfile(text),
    overlay: defaultCompanionOverlay(),
    externalPacks: [],
    quarantined: [],
    legacyRawOverride: true,
  };
}

/** Assembles and validates a window's profile; throws the validator's error when it cannot. */
export function assembleCompanionConfig(options: AssembleOptions = {}): CompanionBundle {
  const now = options.now ?? new Date();
  const snapshot = options.snapshot ?? null;
  if (snapshot?.legacyOverride && !snapshot.customOverlay && options.rawOverlayJson === undefined) {
    return legacyBundle(snapshot.legacyOverride);
  }
  const parsedOverlay = parseCompanionOverlay(options.rawOverlayJson ?? snapshot?.customOverlay ?? null);
  const overlay = parsedOverlay.overlay;
  const reports = [...parsedOverlay.quarantined];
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
    if (collector.lines.length >= PRESET_LINE_STOP) break;
    if (!context.muted.has(line.id)) collector.add(line);
  }
  coverScenes(collector, rules, [...base.dialogue, ...defaultCompanionProfile.dialogue]);
  widenMaxChars(persona, collector.lines);
  const profile = {
    version: 1,
    persona,
    thresholds,
    states: defaultCompanionProfile.states,
    rules,
    dialogue: collector.lines.slice(0, MAX_LINES),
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
