// The character gallery, for looking at what the renderer draws: every motion state in each skin,
// each role's accessories (standing and perched), each particle burst, and the follower star's
// spawn and despawn, as PNG pictures at the real 180 x 220 size with an index.html.
// Usage (from web/): npm run gallery [-- <output folder>]; the default is ../build/gallery.
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { ART, launchChromium, startPageServer } from '../browser/pageServer.mjs';
import { countBitmaps } from '../browser/stageProbes.mjs';
import { buildStagePage } from './buildStage.mjs';

const out = resolve(process.argv[2] ?? fileURLToPath(new URL('../../../build/gallery/', import.meta.url)));
const SKINS = ['classic', 'qingci', 'jinli', 'shanhai'];
const STATES = [
  'idle', 'typing', 'peeking', 'dancing', 'cooldown', 'browsing', 'fidget', 'sleepy', 'pat', 'poke_cheek', 'tail_flick',
  'dizzy', 'lifted', 'walking', 'edge_peek', 'inspire_nod', 'combo_cheer', 'wake_blink', 'thinking', 'magic_cast', 'happy',
  'wave_hello', 'stretch_break', 'sip_cocoa', 'groom_ear', 'waiting_perk', 'console_concern',
];
const ROLES = [
  'software_architect', 'official_document', 'copywriting_strategist', 'image_generator', 'video_generator',
  'research_analyst', 'visual_director', 'product_manager', 'general_structurer',
];
const BURSTS = ['heart', 'blush', 'tail_star', 'dizzy_star', 'confetti', 'sleep_pop'];
const BACKDROP = 'body { background: #C9D3DE; }';

const stageDir = await buildStagePage(await mkdtemp(join(tmpdir(), 'pemo-gallery-')), ART);
const server = await startPageServer({ stage: stageDir });
const browser = await launchChromium(chromium);
const sections = [];

// A page of stages on a stopped clock; each stage's sheets are decoded before time moves on.
async function openGallery() {
  const context = await browser.newContext({ deviceScaleFactor: 1, viewport: { width: 1260, height: 900 } });
  const tab = await context.newPage();
  await tab.addInitScript(countBitmaps);
  await tab.clock.install();
  await tab.goto(`${server.origin}/stage/?props=[]`);
  await tab.waitForSelector('#root > div', { state: 'attached' });
  await tab.addStyleTag({ content: BACKDROP });
  await tab.clock.pauseAt((await tab.evaluate(() => Date.now())) + 500);
  return { context, tab };
}

async function showLoaded(tab, list, sheetsPerStage = 2) {
  const before = await tab.evaluate(() => window.__bitmaps.decoded);
  await tab.evaluate((l) => window.__stage.show(l), list);
  await tab.clock.runFor(50);
  await tab
    .waitForFunction((n) => window.__bitmaps.decoded >= n, before + sheetsPerStage * list.length, { timeout: 180000, polling: 250 })
    .catch(() => console.warn('gallery: some sheets did not arrive'));
}

async function picture(tab, name, title) {
  await tab.screenshot({ path: join(out, name), fullPage: true });
  sections.push({ title, images: [name] });
}

async function statesPerSkin() {
  const { context, tab } = await openGallery();
  for (const skin of SKINS) {
    await showLoaded(tab, STATES.map((state) => ({ motionState: state, interactive: false, skin, caption: state })));
    await tab.clock.runFor(450);
    await picture(tab, `states-${skin}.png`, `Every state, ${skin} (450 ms into its clip)`);
  }
  await context.close();
}

async function roles() {
  const { context, tab } = await openGallery();
  const list = [false, true].flatMap((perched) =>
    ROLES.map((role) => ({ motionState: perched ? 'peeking' : 'idle', interactive: false, activeExpert: role, expertShowcase: true, caption: role })));
  await showLoaded(tab, list);
  await tab.clock.runFor(600);
  await picture(tab, 'roles.png', 'Role accessories, standing and perched');
  await context.close();
}

async function bursts() {
  const { context, tab } = await openGallery();
  const list = [false, true].flatMap((perched) => BURSTS.map((kind) => ({ motionState: perched ? 'peeking' : 'idle', interactive: false, caption: kind })));
  await showLoaded(tab, list);
  await tab.evaluate((l) => l.forEach((p, i) => window.__stage.set({ particleBurst: { kind: p.caption, seq: 1 } }, i)), list);
  const images = [];
  for (const [step, at] of [[250, 250], [400, 650]]) {
    await tab.clock.runFor(step);
    await tab.screenshot({ path: join(out, `bursts-${at}ms.png`), fullPage: true });
    images.push(`bursts-${at}ms.png`);
  }
  sections.push({ title: 'Particle bursts, standing and perched, 250 ms and 650 ms after the burst', images });
  await context.close();
}

// The star over one interactive stage: boot, spawn (460 ms), then farewell and despawn (320 ms).
async function star() {
  const { context, tab } = await openGallery();
  await showLoaded(tab, [{ motionState: 'idle', interactive: true }], 17);
  const clip = { x: 44, y: 0, width: 100, height: 56 };
  const images = [];
  const film = async (prefix, times, start) => {
    let at = start;
    for (const t of times) {
      await tab.clock.runFor(t - at);
      at = t;
      const name = `star-${prefix}-${String(t).padStart(3, '0')}ms.png`;
      await tab.screenshot({ path: join(out, name), clip });
      images.push(name);
    }
  };
  // The stage was built 50 ms ago (its sheets decoded meanwhile): its star waits 120 ms, then spawns.
  await film('spawn', [100, 140, 180, 230, 280, 330, 400, 480, 600], 50);
  await tab.evaluate(() => window.__stage.set({ farewell: true }));
  await film('despawn', [0, 40, 90, 130, 170, 220, 260, 300, 340], 0);
  sections.push({ title: 'Follower star: spawn after boot (ms since the stage was built), then despawn on farewell', images });
  await context.close();
}

function indexPage() {
  const body = sections
    .map(({ title, images }) => `<h2>${title}</h2>\n<div class="row">${images.map((i) => `<figure><img src="${i}"><figcaption>${i}</figcaption></figure>`).join('')}</div>`)
    .join('\n');
  return `<!doctype html><meta charset="utf-8"><title>Character gallery</title>
<style>body{font:13px system-ui,sans-serif;background:#EEF2F6;margin:16px} .row{display:flex;flex-wrap:wrap;gap:8px} figure{margin:0} img{display:block;background:#C9D3DE}</style>
<h1>Character gallery</h1>\n${body}\n`;
}

try {
  await mkdir(out, { recursive: true });
  await statesPerSkin();
  await roles();
  await bursts();
  await star();
  await writeFile(join(out, 'index.html'), indexPage());
  console.log(`gallery: ${join(out, 'index.html')}`);
} finally {
  await browser.close();
  server.close();
  await rm(stageDir, { recursive: true, force: true });
}
