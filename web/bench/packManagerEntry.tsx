// Runs inside a benchmark page: the pack manager over a large pool (packs and 128 pinned lines
// assembled into about 980 lines), its first render and one filter keystroke after another, each
// timed until the browser has laid the result out.
import { StrictMode } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { flushSync } from 'react-dom';
import { PackManager } from '../src/PackManager';
import { assembleCompanionConfig, COMPANION_EMOTIONS, COMPANION_SCENES, OVERLAY_CAPS, UiDictionary } from '../src/userPreferences';

const PACKS = 4;
const LINES_PER_PACK = 213;

function line(pack: number, index: number) {
  return {
    id: `p${pack}.l${index}`,
    scenes: [COMPANION_SCENES[index % COMPANION_SCENES.length]],
    emotions: [...COMPANION_EMOTIONS],
    text: { 'zh-CN': `第${pack}包第${index}句，记得喝水`, en: `Pack ${pack} line ${index}: remember to drink water` },
  };
}

function largeBundle() {
  const packIds = Array.from({ length: PACKS }, (_, p) => `pack.bench${p}`);
  const externalPacks = packIds.map((id, p) => ({
    filename: `${id}.pemopack.json`,
    content: JSON.stringify({ format: 'pemopack-v1', id, name: { 'zh-CN': `词包${p}`, en: `Pack ${p}` }, dialogue: Array.from({ length: LINES_PER_PACK }, (_, i) => line(p, i)) }),
  }));
  const overlay = {
    activePresetId: 'fox_gentle',
    activePackIds: packIds,
    pinnedLines: Array.from({ length: OVERLAY_CAPS.pinnedLines }, (_, i) => ({
      id: `user.pin_${i}`,
      text: `My own line ${i}`,
      timingGroup: 'typing_flow',
      emotion: COMPANION_EMOTIONS[i % COMPANION_EMOTIONS.length],
      frequency: 'normal',
      enabled: true,
    })),
    starredLineIds: Array.from({ length: 64 }, (_, i) => `p0.l${i}`),
  };
  const snapshot = { stamp: 'bench', customOverlay: JSON.stringify(overlay), legacyOverride: null, externalPacks, configDir: 'bench' };
  return assembleCompanionConfig({ now: new Date(Date.UTC(2026, 11, 17, 9)), snapshot });
}

const nextMicrotask = () => Promise.resolve();

// Reading a layout property makes the browser finish style and layout for what React committed.
function laidOut(): void {
  void document.body.offsetHeight;
}

interface Opening {
  root: Root;
  script: number;
  total: number;
}

// Mounts the manager as the companion card does when the user opens it.
function open(host: HTMLElement, bundle: ReturnType<typeof largeBundle>): Opening {
  const root = createRoot(host);
  const start = performance.now();
  flushSync(() =>
    root.render(
      <StrictMode>
        <PackManager bundle={bundle} locale="en" t={UiDictionary.en} onBack={() => undefined} />
      </StrictMode>,
    ),
  );
  const script = performance.now() - start;
  laidOut();
  return { root, script, total: performance.now() - start };
}

export async function runPackManagerBenchmark(keystrokes: string, warmOpenings: number) {
  const bundle = largeBundle();
  const host = document.createElement('div');
  host.className = 'pemo-glass-panel';
  host.style.width = '396px';
  document.body.append(host);
  let opening = open(host, bundle);
  const first = { script: opening.script, total: opening.total };
  const warm: number[] = [];
  for (let i = 0; i < warmOpenings; i++) {
    opening.root.unmount();
    opening = open(host, bundle);
    warm.push(opening.total);
  }

  const field = host.querySelector<HTMLInputElement>('.pemo-pool-search')!;
  const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
  const keys: number[] = [];
  let typed = '';
  for (const key of [...keystrokes, ...Array.from(keystrokes, () => 'Backspace')]) {
    typed = key === 'Backspace' ? typed.slice(0, -1) : typed + key;
    const before = performance.now();
    setValue.call(field, typed);
    field.dispatchEvent(new Event('input', { bubbles: true }));
    await nextMicrotask();
    laidOut();
    keys.push(performance.now() - before);
  }
  const rows = host.querySelectorAll('.pemo-dialogue-pool-row').length;
  opening.root.unmount();
  host.remove();
  return { first, warm, keys, lines: bundle.config.dialogue.length, pinned: bundle.overlay.pinnedLines.length, rows };
}
