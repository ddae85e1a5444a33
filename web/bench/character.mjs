// The character renderer's cost in Chromium: decoded sprite bytes (counted as the renderer's
// sprite memory counts them, w x h x 4 per live bitmap) and the browser's process-tree PSS with
// the sprites served minus the same walk with them refused, on pet.html at ratio 1 and 2 through
// the four skins and on the test page through every state; script time per animation frame
// during that walk; and the renderer process's CPU over 30 s of quiet idle on pet.html, beside a
// bare canvas redrawn at the same rate.
// Usage: node character.mjs <dist folder> [art folder]
import { readFile, readdir, mkdtemp, rm } from 'node:fs/promises';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { launchChromium, startPageServer } from '../tests/browser/pageServer.mjs';
import { countBitmaps } from '../tests/browser/stageProbes.mjs';
import { buildStagePage } from '../tests/stage/buildStage.mjs';

const dist = process.argv[2];
const art = process.argv[3] ?? process.env.PEMO_GENERATED_ART;
const SKINS = ['classic', 'qingci', 'jinli', 'shanhai'];
const STATES = [
  'idle', 'typing', 'peeking', 'dancing', 'cooldown', 'browsing', 'fidget', 'sleepy', 'pat', 'poke_cheek', 'tail_flick',
  'dizzy', 'lifted', 'walking', 'edge_peek', 'inspire_nod', 'combo_cheer', 'wake_blink', 'thinking', 'magic_cast', 'happy',
  'wave_hello', 'stretch_break', 'sip_cocoa', 'groom_ear', 'waiting_perk', 'console_concern',
];
const MiB = 1024 * 1024;
const LIMIT = 48 * MiB;
const load = () => loadavg().map((v) => v.toFixed(1)).join(' ');

// The Chromium processes among our descendants, with their command lines.
async function chromiumTree() {
  const children = new Map();
  for (const entry of await readdir('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = await readFile(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      children.set(Number(entry), ppid);
    } catch {
      // gone meanwhile
    }
  }
  const tree = [];
  const walk = (parent) => {
    for (const [pid, ppid] of children) if (ppid === parent) {
      tree.push(pid);
      walk(pid);
    }
  };
  walk(process.pid);
  const found = [];
  for (const pid of tree) {
    try {
      const cmdline = (await readFile(`/proc/${pid}/cmdline`, 'utf8')).replaceAll('\0', ' ');
      if (/chrom/i.test(cmdline)) found.push({ pid, cmdline });
    } catch {
      // gone meanwhile
    }
  }
  return found;
}

async function treePss() {
  let kib = 0;
  for (const { pid } of await chromiumTree()) {
    try {
      kib += Number(/^Pss:\s+(\d+)/m.exec(await readFile(`/proc/${pid}/smaps_rollup`, 'utf8'))?.[1] ?? 0);
    } catch {
      // gone meanwhile
    }
  }
  return kib * 1024;
}

async function cpuTicks(filter) {
  let ticks = 0;
  for (const { pid, cmdline } of await chromiumTree()) {
    if (!filter(cmdline)) continue;
    try {
      const stat = await readFile(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch {
      // gone meanwhile
    }
  }
  return ticks;
}

// Waits until no sheet was decoded for `quietMs` (or `limitMs` passed).
async function settle(tab, quietMs = 2500, limitMs = 30000) {
  let last = -1;
  let stableSince = Date.now();
  for (const start = Date.now(); Date.now() - start < limitMs; ) {
    const decoded = await tab.evaluate(() => window.__bitmaps.decoded);
    if (decoded !== last) [last, stableSince] = [decoded, Date.now()];
    else if (Date.now() - stableSince >= quietMs) return;
    await tab.waitForTimeout(250);
  }
}

// Times every animation-frame callback of the page (the renderer's tick is the only one).
function timeFrames() {
  const original = window.requestAnimationFrame.bind(window);
  window.__frameMs = [];
  window.requestAnimationFrame = (callback) =>
    original((t) => {
      const start = performance.now();
      callback(t);
      window.__frameMs.push(performance.now() - start);
    });
}

async function withBrowser(run) {
  const browser = await launchChromium(chromium);
  try {
    return await run(browser);
  } finally {
    await browser.close();
  }
}

async function newTab(browser, { ratio, served }) {
  const context = await browser.newContext({ deviceScaleFactor: ratio });
  if (!served) await context.route('**/sprites/**', (r) => r.abort());
  const tab = await context.newPage();
  await tab.addInitScript(countBitmaps);
  await tab.addInitScript(timeFrames);
  return { context, tab };
}

const bitmapFigures = (tab) => tab.evaluate(() => ({ bytes: window.__bitmaps.bytes, peak: window.__bitmaps.peakBytes }));

async function petThroughSkins(origin, ratio, served) {
  return withBrowser(async (browser) => {
    const { context, tab } = await newTab(browser, { ratio, served });
    const other = await context.newPage();
    await tab.goto(`${origin}/pet.html`);
    await other.goto(`${origin}/stage/?props=[]`);
    const rows = [];
    for (const skin of SKINS) {
      await other.evaluate((s) => new BroadcastChannel('pemo-desk-buddy-bus').postMessage({ type: 'PET_SKIN_CHANGED', skinId: s }), skin);
      await tab.waitForFunction((s) => document.querySelector('.pemo-pet-stage')?.getAttribute('data-skin') === s, skin);
      await settle(tab);
      rows.push({ skin, ...(await bitmapFigures(tab)), pss: await treePss() });
    }
    await context.close();
    return rows;
  });
}

async function stageThroughStates(origin, served) {
  return withBrowser(async (browser) => {
    const { context, tab } = await newTab(browser, { ratio: 1, served });
    await tab.goto(`${origin}/stage/`);
    await tab.waitForSelector('.stage-cell canvas');
    await settle(tab);
    let pss = 0;
    for (const state of STATES) {
      await tab.evaluate((s) => window.__stage.set({ motionState: s, magicCasting: s === 'magic_cast' }), state);
      await settle(tab, 1200, 8000);
      pss = Math.max(pss, await treePss());
    }
    const figures = { ...(await bitmapFigures(tab)), pss, frames: await tab.evaluate(() => window.__frameMs) };
    await context.close();
    return figures;
  });
}

async function quietIdleCpu(origin) {
  return withBrowser(async (browser) => {
    const { context, tab } = await newTab(browser, { ratio: 1, served: true });
    await tab.goto(`${origin}/pet.html`);
    await settle(tab);
    await tab.waitForTimeout(5000);
    const isRenderer = (c) => c.includes('--type=renderer');
    const [r0, a0, t0] = [await cpuTicks(isRenderer), await cpuTicks(() => true), Date.now()];
    await tab.waitForTimeout(30000);
    const [r1, a1, t1] = [await cpuTicks(isRenderer), await cpuTicks(() => true), Date.now()];
    await context.close();
    const percent = (ticks) => ((ticks / 100) / ((t1 - t0) / 1000)) * 100;
    return { renderer: percent(r1 - r0), all: percent(a1 - a0) };
  });
}

// The same measure on a page that only redraws one shape on a 180 x 220 canvas at the quiet loop's
// 15 frames a second (a timer, then an animation frame): what the engine's frame pipeline alone
// costs at that rate on this machine, the floor under the renderer's figure.
async function canvasFloorCpu() {
  return withBrowser(async (browser) => {
    const context = await browser.newContext({ deviceScaleFactor: 1 });
    const tab = await context.newPage();
    await tab.setContent(`<canvas width="180" height="220" style="width:180px;height:220px;display:block"></canvas><script>
      const ctx = document.querySelector('canvas').getContext('2d', { willReadFrequently: true });
      let n = 0;
      const frame = () => {
        ctx.clearRect(0, 0, 180, 220);
        ctx.fillStyle = '#38BDF8';
        ctx.fillRect(40 + (n++ % 20), 60, 100, 100);
        setTimeout(() => requestAnimationFrame(frame), 1000 / 15 - 5);
      };
      requestAnimationFrame(frame);
    </script>`);
    await tab.waitForTimeout(5000);
    const isRenderer = (c) => c.includes('--type=renderer');
    const [r0, t0] = [await cpuTicks(isRenderer), Date.now()];
    await tab.waitForTimeout(30000);
    const [r1, t1] = [await cpuTicks(isRenderer), Date.now()];
    await context.close();
    return ((r1 - r0) / 100 / ((t1 - t0) / 1000)) * 100;
  });
}

const mib = (bytes) => `${(bytes / MiB).toFixed(1)} MiB`;
const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))] ?? NaN;
};

const stage = await buildStagePage(await mkdtemp(join(tmpdir(), 'pemo-bench-stage-')), art);
const server = await startPageServer({ dist, art, stage });
try {
  console.log(`character: load average at start ${load()}`);
  for (const ratio of [1, 2]) {
    const served = await petThroughSkins(server.origin, ratio, true);
    const blocked = await petThroughSkins(server.origin, ratio, false);
    const base = Math.max(...blocked.map((r) => r.pss));
    for (const row of served) {
      console.log(`character: pet.html ratio ${ratio} ${row.skin}: sprites ${mib(row.bytes)} live, ${mib(row.peak)} peak (limit ${mib(LIMIT)} + one strip); PSS ${mib(row.pss)}, served minus blocked ${mib(row.pss - base)}`);
    }
  }
  const states = await stageThroughStates(server.origin, true);
  const statesBlocked = await stageThroughStates(server.origin, false);
  console.log(`character: test page through ${STATES.length} states: sprites ${mib(states.bytes)} live, ${mib(states.peak)} peak; PSS ${mib(states.pss)}, served minus blocked ${mib(states.pss - statesBlocked.pss)}`);
  const frames = states.frames;
  console.log(`character: script time per frame over ${frames.length} frames: p50 ${percentile(frames, 50).toFixed(2)} ms, p99 ${percentile(frames, 99).toFixed(2)} ms, max ${Math.max(...frames).toFixed(2)} ms (load average ${load()})`);
  const cpu = await quietIdleCpu(server.origin);
  console.log(`character: quiet idle on pet.html over 30 s: renderer process ${cpu.renderer.toFixed(2)} % of a core, whole browser ${cpu.all.toFixed(2)} % (load average ${load()})`);
  console.log(`character: a bare 180 x 220 canvas redrawn 15 times a second over 30 s: renderer process ${(await canvasFloorCpu()).toFixed(2)} % of a core (load average ${load()})`);
  console.log(`character: load average at end ${load()}`);
} finally {
  server.close();
  await rm(stage, { recursive: true, force: true });
}
