// The workbench gallery, for looking at what each motion button shows: every one of the 27 buttons
// in each skin, shot from the workbench page itself (the character's box, captioned with the clip
// it shows) on the page's clock, as PNG pictures with an index.html.
// Usage (from web/, after a build): npm run gallery:workbench [-- <output folder>]; the default is
// ../build/workbench-gallery.
import { mkdir, writeFile } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { launchChromium, startPageServer } from '../browser/pageServer.mjs';
import { countBitmaps } from '../browser/stageProbes.mjs';

const out = resolve(process.argv[2] ?? fileURLToPath(new URL('../../../build/workbench-gallery/', import.meta.url)));
const SKINS = ['classic', 'qingci', 'jinli', 'shanhai'];
const STEP_MS = 50;
const ENTRANCE_LIMIT_MS = 1500;
const SHOT_INTO_CLIP_MS = 300;
// Waits until no request is open and no bitmap was decoded for a moment.
async function settleSheets(tab) {
  await tab.waitForLoadState('networkidle');
  for (let last = -1, now = await decodedOf(tab); now !== last; last = now, now = await decodedOf(tab)) await tab.waitForTimeout(120);
}
const decodedOf = (tab) => tab.evaluate(() => window.__bitmaps.decoded);
const clipOf = (tab) => tab.evaluate(() => document.querySelector('[data-workbench-character] canvas')?.dataset.clip ?? '');

const server = await startPageServer();
const browser = await launchChromium(chromium);
await mkdir(out, { recursive: true });
const rows = [];
const faults = [];

// A renderer error thrown on the page's clock is a finding of the gallery, not the end of it.
async function runClock(tab, ms, where) {
  try {
    await tab.clock.runFor(ms);
  } catch (error) {
    faults.push(`${where}: ${String(error.message ?? error).split('\n')[0]}`);
  }
}

// A fresh workbench tab in the skin, its clock standing once the page has loaded.
async function openWorkbench(skin) {
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  const tab = await context.newPage();
  await tab.addInitScript((s) => {
    localStorage.setItem('pemo_locale_v1', 'en');
    localStorage.setItem('pemo_pet_skin_v1', s);
  }, skin);
  await tab.addInitScript(countBitmaps);
  await tab.clock.install();
  await tab.goto(`${server.origin}/`, { waitUntil: 'networkidle' });
  await tab.clock.pauseAt((await tab.evaluate(() => Date.now())) + 500);
  return { context, tab };
}

// Steps the standing clock, letting sheets load between steps, until the shown clip passes `done`
// or the entrance limit is reached.
async function stepUntil(tab, done, where) {
  await runClock(tab, STEP_MS, where);
  await settleSheets(tab);
  for (let ran = 0; ran < ENTRANCE_LIMIT_MS && !done(await clipOf(tab)); ran += STEP_MS) {
    await runClock(tab, STEP_MS, where);
    await settleSheets(tab);
  }
}

async function shootSkin(skin) {
  let { context, tab } = await openWorkbench(skin);
  const buttons = await tab.locator('[data-motion]').evaluateAll((all) => all.map((b) => ({ state: b.dataset.motion, label: b.textContent })));
  const shots = [];
  for (const { state, label } of buttons) {
    const faultsBefore = faults.length;
    // Every state is shot as it starts from the idle loop, as a first press on a quiet page.
    await tab.locator('[data-motion="idle"]').click();
    await stepUntil(tab, (clip) => clip === 'idle_loop', `${skin}/idle before ${state}`);
    await tab.locator(`[data-motion="${state}"]`).click();
    // The clock stands while the state's sheets are fetched and decoded on real time; then it steps
    // until the state's own clip shows (or 1.5 s pass) and a little further into it.
    await stepUntil(tab, (clip) => state === 'idle' || clip !== 'idle_loop', `${skin}/${state}`);
    await runClock(tab, SHOT_INTO_CLIP_MS, `${skin}/${state}`);
    const name = `${skin}-${state}.png`;
    await tab.locator('[data-workbench-character]').screenshot({ path: join(out, name) });
    shots.push({ name, state, label, clip: await clipOf(tab) });
    // After a renderer error the character may never draw again: go on in a fresh tab.
    if (faults.length > faultsBefore) {
      await context.close();
      ({ context, tab } = await openWorkbench(skin));
    }
  }
  rows.push({ skin, shots });
  await context.close();
}

try {
  for (const skin of SKINS) await shootSkin(skin);
} finally {
  await browser.close();
  server.close();
}

const cell = (s) => `<figure><img src="${s.name}" alt="${s.state}"><figcaption>${s.label}<br><code>${s.state}</code><br><code>${s.clip}</code></figcaption></figure>`;
const html = `<!doctype html><meta charset="utf-8"><title>Workbench gallery</title>
<style>body{font:12px sans-serif;background:#1e293b;color:#f8fafc}section{display:flex;flex-wrap:wrap;gap:8px}figure{margin:0;text-align:center}img{display:block}</style>
${faults.length ? `<h2>Renderer errors</h2><pre>${faults.join('\n')}</pre>` : ''}
${rows.map((r) => `<h2>${r.skin}</h2><section>${r.shots.map(cell).join('')}</section>`).join('\n')}`;
await writeFile(join(out, 'index.html'), html);
console.log(`workbench gallery: ${rows.reduce((n, r) => n + r.shots.length, 0)} pictures in ${out}`);
for (const fault of faults) console.log(`renderer error at ${fault}`);
