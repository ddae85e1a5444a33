// Runs inside the benchmark page: the default script's validation as a page's first load does it,
// and a worst-case assembly (every cap of the overlay and the packs filled).
import { assembleCompanionConfig } from '../src/userPreferences/companionAssembly';
import { COMPANION_EMOTIONS, COMPANION_SCENES } from '../src/userPreferences/companionProfile';
import { validateCompanionProfile } from '../src/userPreferences/companionValidator';
import builtInProfile from '../src/userPreferences/defaultCompanionProfile.json';
import { OVERLAY_CAPS } from '../src/userPreferences/companionOverlay';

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

export function runCompanionBenchmark(rounds: number) {
  const text = JSON.stringify(builtInProfile);
  const firstValidation = timed(() => validateCompanionProfile(text));
  const snapshot = worstCaseSnapshot();
  const now = new Date(Date.UTC(2026, 11, 17, 9));
  const firstAssembly = timed(() => assembleCompanionConfig({ now, snapshot }));
  const validations: number[] = [];
  const assemblies: number[] = [];
  for (let i = 0; i < rounds; i += 1) {
    validations.push(timed(() => validateCompanionProfile(text)));
    assemblies.push(timed(() => assembleCompanionConfig({ now, snapshot })));
  }
  const lines = assembleCompanionConfig({ now, snapshot }).config.dialogue.length;
  return { firstValidation, firstAssembly, validations, assemblies, lines };
}
