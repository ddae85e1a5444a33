// Runs inside a fresh benchmark page: a worst-case assembly (every cap of the overlay and the
// packs filled), its first run on the page and then warm runs.
import { assembleCompanionConfig } from '../src/userPreferences/companionAssembly';
import { OVERLAY_CAPS } from '../src/userPreferences/companionOverlay';
import { COMPANION_EMOTIONS, COMPANION_SCENES } from '../src/userPreferences/companionProfile';

const PACKS = 24;
const LINES_PER_PACK = 256;

// Every line offers all emotions, so the first 1,024 lines cover every scene and reaction: an
// assembly whose coverage falls beyond the cut fails by design and would measure nothing.
function line(pack: number, index: number) {
  return {
    id: `p${pack}.l${index}`,
    scenes: [COMPANION_SCENES[index % COMPANION_SCENES.length]],
    emotions: [...COMPANION_EMOTIONS],
    text: { 'zh-CN': `第${pack}包第${index}句`, en: `Pack ${pack} line ${index}` },
  };
}

function worstCaseSnapshot() {
  const packIds = Array.from({ length: PACKS }, (_, p) => `pack.bench${p}`);
  const externalPacks = packIds.map((id, p) => ({
    filename: `${id}.pemopack.json`,
    content: JSON.stringify({
      format: 'pemopack-v1',
      id,
      dialogue: Array.from({ length: LINES_PER_PACK }, (_, i) => line(p, i)),
    }),
  }));
  const overlay = {
    activePresetId: 'fox_gentle',
    activePackIds: packIds.slice(0, OVERLAY_CAPS.activePackIds),
    pinnedLines: Array.from({ length: OVERLAY_CAPS.pinnedLines }, (_, i) => ({
      ...line(99, i),
      id: `pin.${i}`,
      timingGroup: 'typing_flow',
      emotion: COMPANION_EMOTIONS[i % COMPANION_EMOTIONS.length],
      frequency: 'occasional',
      enabled: true,
    })),
    mutedLineIds: Array.from({ length: OVERLAY_CAPS.lineIds }, (_, i) => `p${i % PACKS}.l${i}`),
  };
  return { stamp: 'bench', customOverlay: JSON.stringify(overlay), legacyOverride: null, externalPacks, configDir: 'bench' };
}

function timed(run: () => unknown): number {
  const start = performance.now();
  run();
  return performance.now() - start;
}

export function runAssemblyBenchmark(rounds: number) {
  const snapshot = worstCaseSnapshot();
  const now = new Date(Date.UTC(2026, 11, 17, 9));
  const assemble = () => assembleCompanionConfig({ now, snapshot });
  const first = timed(assemble);
  const warm = Array.from({ length: rounds }, () => timed(assemble));
  return { first, warm, lines: assembleCompanionConfig({ now, snapshot }).config.dialogue.length };
}
