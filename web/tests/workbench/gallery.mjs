// The workbench gallery, for looking at what each motion button shows: every one of the 27 buttons
// in each skin, shot from the workbench page itself (character box and state pill) on the page's
// clock, as PNG pictures with an index.html.
// Usage (from web/, after a build): npm run gallery:workbench [-- <output folder>]; the default is
// ../build/workbench-gallery.
import { mkdir, writeFile } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { launchChromium, startPageServer } from '../browser/pageServer.mjs';

const out = resolve(process.argv[2] ?? fileURLToPath(new URL('../../../build/workbench-gallery/', import.meta.url)));
const SKINS = ['classic', 'qingci', 'jinli', 'shanhai'];
// Far enough into each state for its entrance to have played, short of the shortest hold (950 ms).
const SHOT_AFTER_MS = 700;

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

async function shootSkin(skin) {
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  const tab = await context.newPage();
  await tab.addInitScript((s) => {
    localStorage.setItem('pemo_locale_v1', 'en');
    localStorage.setItem('pemo_pet_skin_v1', s);
  }, skin);
  await tab.clock.install();
  await tab.goto(`${server.origin}/`, { waitUntil: 'networkidle' });
  const box = tab.locator('[data-workbench-character]');
  const buttons = await tab.locator('[data-motion]').evaluateAll((all) => all.map((b) => ({ state: b.dataset.motion, label: b.textContent })));
  const shots = [];
  for (const { state, label } of buttons) {
    await tab.locator(`[data-motion="${state}"]`).click();
    await runClock(tab, SHOT_AFTER_MS / 2, `${skin}/${state}`);
    // Sheets decode on real time; let them land before the clock moves on.
    await tab.waitForLoadState('networkidle');
    await tab.waitForTimeout(150);
    await runClock(tab, SHOT_AFTER_MS / 2, `${skin}/${state}`);
    const name = `${skin}-${state}.png`;
    await box.screenshot({ path: join(out, name) });
    shots.push({ name, state, label, pill: await tab.locator('[data-testid="workbench-state"]').textContent() });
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

const cell = (s) => `<figure><img src="${s.name}" alt="${s.state}"><figcaption>${s.label}<br><code>${s.state}</code></figcaption></figure>`;
const html = `<!doctype html><meta charset="utf-8"><title>Workbench gallery</title>
<style>body{font:12px sans-serif;background:#1e293b;color:#f8fafc}section{display:flex;flex-wrap:wrap;gap:8px}figure{margin:0;text-align:center}img{display:block}</style>
${faults.length ? `<h2>Renderer errors</h2><pre>${faults.join('\n')}</pre>` : ''}
${rows.map((r) => `<h2>${r.skin}</h2><section>${r.shots.map(cell).join('')}</section>`).join('\n')}`;
await writeFile(join(out, 'index.html'), html);
console.log(`workbench gallery: ${rows.reduce((n, r) => n + r.shots.length, 0)} pictures in ${out}`);
for (const fault of faults) console.log(`renderer error at ${fault}`);
