// The engine's per-sample cost on the largest profile the validator accepts in size: 256 rules and
// 1,024 lines, grown from the built-in script by variants of its rules and lines. The samples follow
// a day at the keyboard at the back end's pace (225 ms): arrivals on the rim, typing at changing
// speeds, pauses, rests, idle spells, new targets and departures, through day and night hours.
import { seededRandom } from '../src/testing/seededRandom';
import { CompanionEngine } from '../src/useCompanion/CompanionEngine';
import type { CompanionProfile, CompanionSample, DialogueLine, ReactionRule } from '../src/userPreferences';
import { codePointLength } from '../src/userPreferences/companionProfile';
import { validateCompanionProfile } from '../src/userPreferences/companionValidator';
import { defaultCompanionProfile } from '../src/userPreferences/defaultCompanionProfile';

const RULES = 256;
const LINES = 1024;
const SAMPLE_MS = 225;

function cutToCodePoints(text: string, max: number): string {
  return codePointLength(text) <= max ? text : Array.from(text).slice(0, max).join('');
}

// Variant weights in quarters, so they print short.
function variantWeight(weight: number, copy: number): number {
  return Math.max(0.25, Math.round(weight * (0.5 + (copy % 4) / 4) * 4) / 4);
}

// Variants keep their line's scenes, emotions and quiet, with shorter texts: the whole profile
// must stay within the 256 KiB a profile may take.
function variantLine(line: DialogueLine, copy: number, index: number): DialogueLine {
  // The copy and index up front keep every variant's text unique.
  const mark = (text: string, max: number) => cutToCodePoints(`${copy}.${index}·${text}`, max);
  return {
    ...line,
    id: `v${copy}.${index}`,
    text: { 'zh-CN': mark(line.text['zh-CN'], 10), en: mark(line.text.en, 16) },
    weight: variantWeight(line.weight, copy),
  };
}

export function largestProfile(): CompanionProfile {
  const base = defaultCompanionProfile;
  const rules: ReactionRule[] = [...base.rules];
  for (let copy = 1; rules.length < RULES; copy += 1) {
    for (const [index, rule] of base.rules.entries()) {
      if (rules.length === RULES) break;
      rules.push({ ...rule, id: `r${copy}.${index}`, weight: variantWeight(rule.weight, copy) });
    }
  }
  const dialogue: DialogueLine[] = [...base.dialogue];
  for (let copy = 1; dialogue.length < LINES; copy += 1) {
    for (const [index, line] of base.dialogue.entries()) {
      if (dialogue.length === LINES) break;
      dialogue.push(variantLine(line, copy, index));
    }
  }
  return validateCompanionProfile(JSON.stringify({ ...base, rules, dialogue }));
}

// One stretch of the day: how long it lasts and what each of its samples looks like.
type Stretch = { samples: number; perched: boolean; keys: () => number };

function day(random: () => number): Stretch[] {
  const typing = (perSecond: number) => () => (random() < (perSecond * SAMPLE_MS) / 1000 ? 1 + Math.floor(random() * 3) : 0);
  const none = () => 0;
  return [
    { samples: 40, perched: false, keys: none },
    { samples: 200, perched: true, keys: typing(2) },
    { samples: 120, perched: true, keys: typing(7) },
    { samples: 12, perched: true, keys: none },
    { samples: 40, perched: true, keys: none },
    { samples: 400, perched: true, keys: typing(4) },
    { samples: 60, perched: false, keys: typing(1) },
    { samples: 500, perched: false, keys: none },
  ];
}

export function runStepBenchmark(repeats: number) {
  const profile = largestProfile();
  const random = seededRandom(7);
  const engine = new CompanionEngine(profile, seededRandom(11));
  const times: number[] = [];
  let seq = 0;
  let at = 1000;
  let idleSince = at;
  let spoken = 0;
  let performed = 0;
  let lastSerial = 0;
  for (let round = 0; round < repeats; round += 1) {
    const hour = (8 + round * 3) % 24;
    for (const stretch of day(random)) {
      for (let i = 0; i < stretch.samples; i += 1) {
        at += SAMPLE_MS;
        const count = stretch.keys();
        if (count > 0) idleSince = at;
        seq += 1;
        const sample: CompanionSample = {
          seq,
          count,
          elapsedMs: SAMPLE_MS,
          idleMs: at - idleSince,
          perched: stretch.perched,
          targetChanged: i === 0 || random() < 0.002,
          enabled: true,
        };
        const start = performance.now();
        const decision = engine.step(sample, at, hour, round % 2 === 0 ? 'zh-CN' : 'en');
        times.push(performance.now() - start);
        if (decision.speech !== null) spoken += 1;
        const serial = decision.pose?.serial ?? decision.ambient?.serial ?? lastSerial;
        if (serial !== lastSerial) performed += 1;
        lastSerial = serial;
      }
    }
  }
  return { times, rules: profile.rules.length, lines: profile.dialogue.length, spoken, performed };
}
