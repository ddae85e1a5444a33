// Cleans a raw request before the page asks a model for a prompt, collects the must-keep tokens
// the finished prompt has to carry unchanged, and decides whether the model should also triage
// the draft. The desktop program's engine makes the same decisions from the same marker lists
// (they come from its data files), so a request is treated alike in both modes.
import {
  kPreservedConstraintsEn,
  kPreservedConstraintsZh,
  kProofreadMarkers,
  kSelfCorrectionEn,
  kSelfCorrectionZh,
  kStackTraceMarkers,
  kStyleMarkers,
} from 'virtual:prompt-texts';
import type { TriageMode } from '../host';

export type ExemptReason = 'oversized' | 'proofread_or_translate' | 'style_mimicry' | 'code_or_regex_heavy' | 'short_clear';

export interface PreprocessResult {
  losslessText: string;
  chaosScore: number;
  exemptReason: ExemptReason | null;
  enableInlineTriage: boolean;
  mustKeepTokens: string[];
}

const MAX_TOKENS = 16;
const OVERSIZED_CODE_POINTS = 4000;
const MARKER_HEAD_UNITS = 260;
const TRIAGE_THRESHOLD = 0.48;
const FORCED_TRIAGE_MIN_CODE_POINTS = 12;
const SHORT_CLEAR_CODE_POINTS = 45;

const NEVER_KEPT = new Set(['http', 'https', 'true', 'false', 'null', 'none', 'todo', 'json', 'bash', 'text', 'rust', 'html']);
const STATUS_CODES = ['401', '402', '403', '404', '409', '422', '429', '500', '502', '503', '504'];
const VALUE_FLAGS =
  'ar|aspect|v|version|niji|s|stylize|c|chaos|w|weird|iw|cw|sw|q|quality|seed|sref|cref|oref|p|profile|style|stop|repeat|r|fps|motion|cfg|gs|steps|duration|dur|camera|zoom|pan';
const SWITCH_FLAGS = 'tile|raw|turbo|relax|fast|draft|hd|video|loop';
const EXTENSIONS = 'rs|ts|tsx|js|mjs|py|go|json|toml|yaml|yml|md|sql|sh|css|html|swift|kt|cpp|h';
const FLAG_END = '(?=\\s|$|[，。！？；、,;!?)])';

const BACKTICK_SPAN = /`([^`\n]{2,40})`/g;
const VALUE_FLAG = new RegExp(`(?<=^|\\s)(--(?:${VALUE_FLAGS}))(?:[ \\t]+|=)([A-Za-z0-9_.:/][A-Za-z0-9_.:/-]{0,31})${FLAG_END}`, 'gi');
const SWITCH_FLAG = new RegExp(`(?<=^|\\s)--(?:${SWITCH_FLAGS})${FLAG_END}`, 'gi');
const OPTION_PATH_FILE = new RegExp(
  `--[A-Za-z0-9][A-Za-z0-9_-]{1,30}\\b|[\\w.-]*(?:/[\\w.-]+){2,}\\b|(?:[\\w.-]+/)*[\\w-][\\w.-]*\\.(?:${EXTENSIONS})\\b`,
  'g',
);
const PICTURE_SPEC =
  /(?:(?<![A-Za-z0-9])f\/\d+(?:\.\d+)?|\b(?:16:9|9:16|21:9|4:3|3:4|3:2|2:3|1:1|4:5|5:4|2\.35:1|2\.39:1|1\.85:1|4K|8K|2K|2160p|1440p|1080p|720p))(?![A-Za-z0-9])/gi;
const VERSION_CODE_MEASURE = new RegExp(
  `\\b(?:v\\d+\\.\\d+(?:\\.\\d+)?|E\\d{4}|${STATUS_CODES.join('|')}|\\d+(?:\\.\\d+)?(?:mm|ms|s|sec|fps|Hz|kHz|MB|GB|KB|TB|px|pt|vw|vh|%))(?![A-Za-z])`,
  'g',
);
const CHINESE_DURATION = /\d+(?:\.\d+)?\s*(?:秒|毫秒|分钟|小时|帧)/g;
const IDENTIFIER =
  /\b(?:[A-Za-z][A-Za-z0-9]*_[A-Za-z0-9_]+|[A-Za-z][A-Za-z0-9]*-[A-Za-z0-9-]+|[a-z]+[A-Z][A-Za-z0-9]*|[A-Z]{2,}[a-z][A-Za-z0-9]*|[A-Z][a-z0-9]*[A-Z][A-Za-z0-9]*)\b/g;

const CODE_LINE_STARTS = [
  'fn ', 'pub ', 'let ', 'const ', 'var ', 'import ', 'export ', 'from ', 'def ', 'class ', 'return ', 'if ', 'for ',
  'while ', 'match ', 'select ', 'insert ', 'update ', 'delete ', 'create ', 'alter ', '#include ', 'package ', 'func ',
];
const CODE_COMMENT_OR_SHELL = /^(?:\/\/|\/\*|\* |#!\s*\/|\$\s)/;
const CODE_SYMBOL_RUN = /[{};()=<>[\]|&\\]{3,}/;
const IDEOGRAPH_RUN = /[\u4E00-\u9FFF]{4}/;
const IDEOGRAPH = /[\u4E00-\u9FFF\u3400-\u4DBF]/g;
const CLAUSE_SPLIT = /[，。！？；：,.!?;:\n\r()（）【】[\]—…]+/;
const ADDRESS = /https?:\/\/\S*/g;

export function codePointLength(text: string): number {
  let count = 0;
  for (const _ of text) count += 1;
  return count;
}

const CARRIAGE_RETURN = /\r\n?/g;
// Control characters other than tab and line feed, zero-width spaces and joiners, the byte-order mark.
const DROPPED_CONTROLS = /[\x00-\x08\x0b-\x1f\x7f\u200b-\u200d\ufeff]/g;

// Whole-string replacements: a character-by-character copy was the slowest step on long input.
function normaliseLineBreaks(raw: string): string {
  return raw.replace(CARRIAGE_RETURN, '\n').replace(DROPPED_CONTROLS, '');
}

export function startsWithFenceMark(line: string): boolean {
  const text = line.trimStart();
  return text.startsWith('```') || text.startsWith('~~~');
}

const GLUED_FENCE = /^([^`]+)(```[A-Za-z0-9_-]*)\s*$/;

function sanitise(raw: string): string {
  if (!raw) return '';
  const lines: string[] = [];
  let inFence = false;
  let blankRun = 0;
  for (const line of normaliseLineBreaks(raw).split('\n')) {
    if (startsWithFenceMark(line)) {
      inFence = !inFence;
      blankRun = 0;
      lines.push(line);
      continue;
    }
    if (inFence) {
      lines.push(line);
      continue;
    }
    const glued = GLUED_FENCE.exec(line);
    if (glued && glued[1].trim() !== '') {
      lines.push(glued[1].trimEnd(), glued[2].trim());
      inFence = true;
      blankRun = 0;
    } else if (line.trim() === '') {
      blankRun += 1;
      if (blankRun <= 2) lines.push('');
    } else {
      blankRun = 0;
      lines.push(line);
    }
  }
  return lines.join('\n').trim();
}

export function stripFences(text: string): string {
  const kept: string[] = [];
  let inFence = false;
  for (const line of text.split('\n')) {
    if (startsWithFenceMark(line)) inFence = !inFence;
    else if (!inFence) kept.push(line);
  }
  return kept.join('\n');
}

// Accepts candidates in order until the list is full.
class TokenCollector {
  readonly tokens: string[] = [];
  private readonly seen = new Set<string>();

  get full(): boolean {
    return this.tokens.length >= MAX_TOKENS;
  }

  offer(candidate: string): void {
    if (this.full) return;
    const token = candidate.trim().replace(/^[`'"]+/, '').replace(/[`'",.;:!?)]+$/, '');
    const length = codePointLength(token);
    if (length < 2 || length > 48) return;
    const lower = token.toLowerCase();
    if (NEVER_KEPT.has(lower) || this.seen.has(lower)) return;
    if (/^\d+$/.test(token) && !STATUS_CODES.includes(token)) return;
    this.seen.add(lower);
    this.tokens.push(token);
  }
}

// The spans of the flag-and-value pass, in text order. Each later pass walks its matches in text
// order too, so one forward cursor per pass answers "covered?" in constant time.
class CoveredSpans {
  private readonly spans: Array<[number, number]> = [];
  private cursor = 0;

  add(from: number, to: number): void {
    this.spans.push([from, to]);
  }

  startPass(): void {
    this.cursor = 0;
  }

  covers(start: number): boolean {
    while (this.cursor < this.spans.length && this.spans[this.cursor][1] <= start) this.cursor += 1;
    const span = this.spans[this.cursor];
    return span !== undefined && start >= span[0];
  }
}

function collectMustKeepTokens(text: string): string[] {
  const collector = new TokenCollector();
  const covered = new CoveredSpans();
  const offerUncovered = (pattern: RegExp) => {
    covered.startPass();
    for (const match of text.matchAll(pattern)) {
      if (collector.full) return;
      if (!covered.covers(match.index!)) collector.offer(match[0]);
    }
  };
  for (const match of text.matchAll(BACKTICK_SPAN)) {
    if (collector.full) break;
    const span = match[1].trim();
    if (!/\s\s/.test(span) && span.split(/\s+/).length <= 3) collector.offer(span);
  }
  for (const match of text.matchAll(VALUE_FLAG)) {
    if (collector.full) break;
    collector.offer(`${match[1]} ${match[2].replace(/[,.;:!?)]+$/, '')}`);
    covered.add(match.index!, match.index! + match[0].length);
  }
  offerUncovered(SWITCH_FLAG);
  offerUncovered(OPTION_PATH_FILE);
  offerUncovered(PICTURE_SPEC);
  offerUncovered(VERSION_CODE_MEASURE);
  for (const match of text.matchAll(CHINESE_DURATION)) {
    if (collector.full) break;
    collector.offer(match[0].replace(/\s+/g, ''));
  }
  offerUncovered(IDENTIFIER);
  return collector.tokens;
}

export function hasSelfCorrection(text: string): boolean {
  const lower = text.toLowerCase();
  return kSelfCorrectionZh.some((m) => text.includes(m)) || kSelfCorrectionEn.some((m) => lower.includes(m));
}

function countIdeographs(text: string): number {
  return text.match(IDEOGRAPH)?.length ?? 0;
}

function isUnpunctuatedStream(stripped: string): boolean {
  return stripped
    .replace(ADDRESS, ' ')
    .split(CLAUSE_SPLIT)
    .some((segment) => {
      const trimmed = segment.trim();
      if (countIdeographs(trimmed) >= 70) return true;
      const words = trimmed.split(/\s+/).filter(Boolean);
      return words.filter((w) => /^[A-Za-z']+$/.test(w)).length >= 48;
    });
}

function isGluedStackAndProse(lossless: string, stripped: string): boolean {
  if (lossless.includes('```')) return false;
  const lower = lossless.toLowerCase();
  if (!kStackTraceMarkers.some((m) => lower.includes(m))) return false;
  return countIdeographs(stripped) >= 10 || stripped.split(/\s+/).filter(Boolean).length >= 16;
}

function isCodeLike(line: string): boolean {
  const text = line.trim();
  if (!text) return false;
  const lower = text.toLowerCase();
  if (CODE_LINE_STARTS.some((start) => lower.startsWith(start))) return true;
  if (CODE_COMMENT_OR_SHELL.test(text)) return true;
  return CODE_SYMBOL_RUN.test(text) && !IDEOGRAPH_RUN.test(text);
}

function isWhollyFenced(lossless: string): boolean {
  const trimmed = lossless.trim();
  return trimmed.length >= 6 && trimmed.startsWith('```') && trimmed.endsWith('```') && !trimmed.slice(3, -3).includes('```');
}

function exemption(lossless: string, stripped: string, glued: boolean): ExemptReason | null {
  if (codePointLength(lossless) > OVERSIZED_CODE_POINTS) return 'oversized';
  const head = stripped.toLowerCase().slice(0, MARKER_HEAD_UNITS);
  if (kProofreadMarkers.some((m) => head.includes(m))) return 'proofread_or_translate';
  if (kStyleMarkers.some((m) => head.includes(m))) return 'style_mimicry';
  if (isWhollyFenced(lossless) || stripped.trim().length < 8) return 'code_or_regex_heavy';
  const lines = lossless.split('\n').map((l) => l.trim()).filter(Boolean);
  if (lines.length >= 3 && !glued && lines.filter(isCodeLike).length / lines.length > 0.6) return 'code_or_regex_heavy';
  if (codePointLength(lossless) < SHORT_CLEAR_CODE_POINTS && !hasSelfCorrection(stripped)) return 'short_clear';
  return null;
}

function decideTriage(mode: string, lossless: string, exempt: ExemptReason | null, score: number): boolean {
  if (mode === 'off' || (exempt !== null && exempt !== 'short_clear')) return false;
  if (mode === 'on') return codePointLength(lossless) >= FORCED_TRIAGE_MIN_CODE_POINTS;
  return exempt === null && score >= TRIAGE_THRESHOLD;
}

export function preprocess(raw: string, triageMode: TriageMode | string = 'auto'): PreprocessResult {
  const losslessText = sanitise(raw);
  const stripped = stripFences(losslessText);
  const glued = isGluedStackAndProse(losslessText, stripped);
  const signals = (hasSelfCorrection(stripped) ? 0.6 : 0) + (isUnpunctuatedStream(stripped) ? 0.55 : 0) + (glued ? 0.5 : 0);
  const chaosScore = Math.min(1, Math.round(signals * 100) / 100);
  const exemptReason = exemption(losslessText, stripped, glued);
  return {
    losslessText,
    chaosScore,
    exemptReason,
    enableInlineTriage: decideTriage(triageMode, losslessText, exemptReason, chaosScore),
    mustKeepTokens: collectMustKeepTokens(losslessText),
  };
}

const WHITE_SPACE = /\s+/g;

// The fidelity audit: the must-keep tokens the finished prompt lost (case and spacing ignored).
export function missingTokens(tokens: readonly string[], output: string): string[] {
  if (tokens.length === 0 || output.trim() === '') return [];
  const lower = output.toLowerCase();
  const squeezed = lower.replace(WHITE_SPACE, '');
  return tokens.filter((token) => {
    const t = token.toLowerCase();
    return !lower.includes(t) && !squeezed.includes(t.replace(WHITE_SPACE, ''));
  });
}

const SENTENCE_END = /[.,;!?，。；！？\n]$/;

function hasMarkdownHeading(text: string): boolean {
  return text.startsWith('# ') || text.includes('\n# ');
}

// Puts the must-keep tokens back into a finished prompt (the panel's Append button): inline after
// plain prose, as a section of its own in a prompt with Markdown headings.
export function appendPreservedConstraints(output: string, tokens: readonly string[], english: boolean): string {
  const text = output.trimEnd();
  if (!hasMarkdownHeading(text)) {
    const flags = tokens.filter((t) => t.startsWith('--'));
    const rest = tokens.filter((t) => !t.startsWith('--'));
    let result = text;
    if (rest.length > 0) result += (SENTENCE_END.test(result) ? ' ' : ', ') + rest.join(', ');
    if (flags.length > 0) result += ' ' + flags.join(' ');
    return result;
  }
  const [heading, sentence, closing, separator] = english ? kPreservedConstraintsEn : kPreservedConstraintsZh;
  const list = tokens.map((t) => '`' + t + '`').join(separator);
  if (text.includes(heading)) return `${text}\n- ${list}`;
  return `${text}\n\n${heading}\n- ${sentence}${list}${closing}`;
}
