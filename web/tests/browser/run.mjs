// Browser tier: the built pages in Debian's Chromium (headless, no sandbox, background networking
// off, a fresh profile) served from dist/ on a loopback port, as a plain browser sees them.
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { transformWithEsbuild } from 'vite';
import { checkCharacterRenderer } from './characterChecks.mjs';
import { checkDevServer } from './devServerChecks.mjs';
import { checkGlyphsDrawn } from './glyphChecks.mjs';
import { checkGuideInBrowser } from './guideChecks.mjs';
import { checkLabelsOnOneLine } from './layoutChecks.mjs';
import { checkOptimizerInBrowser } from './optimizerPanel.mjs';
import { checkOptimizerShell } from './optimizerShellChecks.mjs';
import { checkPanelLabelsFit } from './panelFitChecks.mjs';
import { checkPetPage, petPageMode } from './petPageChecks.mjs';
import { checkNothingScrollsSideways } from './sidewaysChecks.mjs';
import { ART, launchChromium, startPageServer } from './pageServer.mjs';
import { checkCharacterStage } from './stageChecks.mjs';
import { checkWorkbench } from './workbenchChecks.mjs';
import { buildStagePage } from '../stage/buildStage.mjs';

// The character's test page is built apart from the product pages and served under /stage/.
const stage = await buildStagePage(await mkdtemp(join(tmpdir(), 'pemo-stage-')), ART);
const server = await startPageServer({ stage });
const { origin, requests } = server;

const PAGES = {
  'index.html': { title: '汀禾 · 提示词专业优化工作台', preloads: ['userPreferences', 'PromptOptimizerPanel', 'PemoCharacter', 'useCompanion'], transparent: false, entry: 'main' },
  'pet.html': { title: '汀禾', preloads: ['userPreferences', 'useCompanion', 'PemoCharacter'], transparent: true, entry: 'pet' },
  'optimizer.html': { title: '汀禾 · 提示词专业优化', preloads: ['userPreferences', 'core', 'event', 'PromptOptimizerPanel'], transparent: true, entry: 'optimizer' },
};
const FRAMEWORK = /\/assets\/(core|event)-[^/]+\.js$/;
const chunk = (href) => /\/assets\/([A-Za-z]+)-[^/]+\.(js|css)$/.exec(href)?.[1];

// The fake desktop host of the page-module tests, injected into real pages as the host's IPC
// object: it records invokes and `ready`, answers from a table and delivers events.
const fakeSource = await readFile(new URL('../../src/testing/fakeIpc.ts', import.meta.url), 'utf8');
const { code: fakeCode } = await transformWithEsbuild(fakeSource, 'fakeIpc.ts', { format: 'esm', loader: 'ts' });
const { installFakeIpc } = await import(`data:text/javascript;base64,${Buffer.from(fakeCode).toString('base64')}`);
const fakeHostScript = (options) => `(${installFakeIpc.toString()})(window, ${JSON.stringify(options)});`;

let passed = 0;
let failed = 0;
function check(ok, name, detail = '') {
  if (ok) passed++;
  else failed++;
  console.log(`${ok ? 'ok' : 'not ok'} - ${name}${ok || !detail ? '' : `: ${detail}`}`);
}

const browser = await launchChromium(chromium);
try {
  for (const [page, want] of Object.entries(PAGES)) {
    const context = await browser.newContext();
    const tab = await context.newPage();
    const problems = [];
    tab.on('console', (m) => m.type() === 'error' && problems.push(m.text()));
    tab.on('pageerror', (e) => problems.push(String(e)));
    requests.length = 0;
    await tab.goto(`${origin}/${page}`, { waitUntil: 'networkidle' });
    await tab.waitForSelector('#root > *');

    check(problems.length === 0, `${page} loads without console errors`, problems.join(' | '));
    check((await tab.title()) === want.title, `${page} title`, await tab.title());
    const head = await tab.evaluate(() => ({
      lang: document.documentElement.lang,
      viewport: document.querySelector('meta[name=viewport]')?.getAttribute('content'),
      csp: document.querySelector('meta[http-equiv="Content-Security-Policy"]')?.getAttribute('content') ?? '',
      entry: [...document.querySelectorAll('script')].map((s) => ({ type: s.type, src: s.getAttribute('src'), cors: s.hasAttribute('crossorigin') })),
      links: [...document.head.querySelectorAll('link')].map((l) => ({ rel: l.rel, href: l.getAttribute('href'), cors: l.hasAttribute('crossorigin') })),
      lastInHead: document.head.lastElementChild?.outerHTML ?? '',
      body: document.body.getAttribute('style'),
      background: getComputedStyle(document.body).backgroundColor,
      rootOnly: document.body.children.length === 1 && document.body.firstElementChild?.id === 'root',
      mode: document.querySelector('[data-mode]')?.getAttribute('data-mode') ?? null,
    }));
    check(head.lang === 'zh-CN' && head.viewport === 'width=device-width, initial-scale=1.0', `${page} language and viewport`);
    check(head.csp.includes("script-src 'self'") && head.csp.includes('connect-src'), `${page} carries the content-security policy`);
    check(head.entry.length === 1 && head.entry[0].type === 'module' && head.entry[0].cors && chunk(head.entry[0].src) === want.entry,
      `${page} has one crossorigin module entry`, JSON.stringify(head.entry));
    const preloads = head.links.filter((l) => l.rel === 'modulepreload');
    check(JSON.stringify(preloads.map((l) => chunk(l.href))) === JSON.stringify(want.preloads), `${page} preloads in order`,
      preloads.map((l) => chunk(l.href)).join(','));
    check(head.links.every((l) => l.cors), `${page} links carry crossorigin`);
    check(/rel="stylesheet"/.test(head.lastInHead) && chunk(/href="([^"]+)"/.exec(head.lastInHead)?.[1] ?? '') === 'userPreferences',
      `${page} style sheet comes last`);
    check(head.rootOnly, `${page} body holds only the root element`);
    if (want.transparent) {
      check(head.body === 'background: transparent; overflow: hidden;' && head.background === 'rgba(0, 0, 0, 0)',
        `${page} body is transparent`, `${head.body} / ${head.background}`);
    }
    check(await tab.evaluate(() => !('__PEMO_IPC__' in window)), `${page} runs as a plain browser (isDesktopHost false)`);
    if (page !== 'optimizer.html') {
      check(!requests.some((r) => FRAMEWORK.test(r)), `${page} requests no framework module`, requests.filter((r) => FRAMEWORK.test(r)).join(','));
    }
    const mode = page === 'pet.html' ? await petPageMode(tab) : head.mode;
    check(mode === 'browser', `${page} shows plain-browser mode`, String(mode));
    await context.close();
  }

  // Two tabs of one origin: the page bus reaches the other tab through the BroadcastChannel.
  const context = await browser.newContext();
  const [a, b] = [await context.newPage(), await context.newPage()];
  for (const tab of [a, b]) await tab.goto(`${origin}/`, { waitUntil: 'networkidle' });
  await b.evaluate(() => {
    window.__heard = [];
    new BroadcastChannel('pemo-desk-buddy-bus').onmessage = (e) => window.__heard.push(e.data);
  });
  await a.evaluate(() => new BroadcastChannel('pemo-desk-buddy-bus').postMessage({ type: 'LOCALE_CHANGED', locale: 'en' }));
  await b.waitForFunction(() => window.__heard.length > 0);
  const heard = await b.evaluate(() => window.__heard);
  check(heard.length === 1, 'a bus message between tabs of one origin arrives once');
  await context.close();

  await checkPetSkinInBrowser();
  await checkPetPageInHost();
  await checkOptimizerPageInHost();
  await checkOptimizerShell(browser, origin, check, fakeHostScript);
  await checkPetPage(browser, origin, check, fakeHostScript);
  await checkCharacterRenderer(browser, origin, check);
  await checkCharacterStage(browser, origin, check);
  await checkOptimizerInBrowser(browser, origin, check);
  await checkWorkbench(browser, origin, check, FRAMEWORK);
  await checkGuideInBrowser(browser, origin, check);
  await checkLabelsOnOneLine(browser, origin, check, fakeHostScript);
  await checkPanelLabelsFit(browser, origin, check, fakeHostScript);
  await checkNothingScrollsSideways(browser, origin, check, fakeHostScript);
  await checkGlyphsDrawn(browser, origin, check);
  await checkDevServer(browser, check);
} finally {
  await browser.close();
  server.close();
  await rm(stage, { recursive: true, force: true });
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);

async function stageSkin(tab) {
  return tab.evaluate(() => document.querySelector('.pemo-pet-stage')?.getAttribute('data-skin') ?? null);
}

// The stage restarts its drawing for every skin; on a loaded machine the page can take seconds.
async function waitForSkin(tab, skin, name) {
  const ok = await tab
    .waitForFunction((s) => document.querySelector('.pemo-pet-stage')?.getAttribute('data-skin') === s, skin, { timeout: 10000 })
    .then(() => true, () => false);
  check(ok, name, `data-skin ${await stageSkin(tab)}`);
}

// A plain browser: the pet stage shows the stored skin normalised and follows another page's choice.
async function checkPetSkinInBrowser() {
  const context = await browser.newContext();
  const pet = await context.newPage();
  await pet.goto(`${origin}/pet.html`, { waitUntil: 'networkidle' });
  await waitForSkin(pet, 'classic', 'pet.html shows classic without a stored skin');
  for (const [stored, shown] of [['Qingci', 'classic'], ['default', 'classic'], ['jinli', 'jinli']]) {
    await pet.evaluate((v) => localStorage.setItem('pemo_pet_skin_v1', v), stored);
    await pet.reload({ waitUntil: 'networkidle' });
    await waitForSkin(pet, shown, `pet.html shows a stored ${JSON.stringify(stored)} as ${shown}`);
  }
  const other = await context.newPage();
  await other.goto(`${origin}/`, { waitUntil: 'networkidle' });
  await other.evaluate(() => localStorage.setItem('pemo_pet_skin_v1', 'shanhai'));
  await waitForSkin(pet, 'shanhai', 'pet.html follows a storage change of the skin key in another tab');
  await other.evaluate(() => new BroadcastChannel('pemo-desk-buddy-bus').postMessage({ type: 'PET_SKIN_CHANGED', skinId: 'qingci' }));
  await waitForSkin(pet, 'qingci', 'pet.html follows PET_SKIN_CHANGED from another page');
  await other.evaluate(() => localStorage.clear());
  await pet.waitForTimeout(300);
  check((await stageSkin(pet)) === 'qingci', 'clearing storage in another tab keeps the open page\'s skin');
  await other.evaluate(() => new BroadcastChannel('pemo-desk-buddy-bus').postMessage({ type: 'PET_SKIN_CHANGED', skinId: 'Jinli' }));
  await waitForSkin(pet, 'classic', 'an unknown skin id from another page becomes classic');
  await context.close();
}

// Host mode with the fake IPC object: subscriptions settle before `ready`, the pet asks for the
// magic state once, and the stage draws the stored skin.
async function checkPetPageInHost() {
  const context = await browser.newContext({ timezoneId: 'UTC' });
  const pet = await context.newPage();
  await pet.goto(`${origin}/pet.html`, { waitUntil: 'networkidle' });
  await pet.evaluate(() => localStorage.setItem('pemo_pet_skin_v1', 'jinli'));
  await pet.addInitScript({ content: fakeHostScript({ label: 'pet', answers: { get_magic_state: { resolve: null } } }) });
  // At noon the pet has no time-of-day greeting to play; the clock runs on from there.
  await pet.clock.install({ time: new Date('2026-03-02T12:00:00Z') });
  requests.length = 0;
  await pet.reload({ waitUntil: 'networkidle' });
  const ready = await pet
    .waitForFunction(() => window.__PEMO_FAKE__.readyCalls > 0, null, { timeout: 3000 })
    .then(() => true, () => false);
  const seen = await pet.evaluate(() => {
    const fake = window.__PEMO_FAKE__;
    const commands = fake.calls.map((c) => c.command);
    return {
      readyCalls: fake.readyCalls,
      listens: fake.calls.filter((c) => c.command === 'plugin:event|listen').map((c) => c.args.event),
      magic: fake.calls.filter((c) => c.command === 'get_magic_state').map((c) => Object.keys(c.args)),
      clip: document.querySelector('.pemo-pet-stage canvas')?.dataset.clip ?? null,
    };
  });
  check(ready && seen.readyCalls === 1, 'host pet page signals ready once', String(seen.readyCalls));
  const box = await pet.locator('.pemo-pet-window').boundingBox();
  await pet.mouse.click(box.x + 90, box.y + 150);
  const mode = await pet
    .waitForFunction(() => window.__PEMO_FAKE__.calls.some((c) => c.command === 'toggle_optimizer_window_from_pet'), null, { timeout: 3000 })
    .then(() => 'host', () => null);
  check(mode === 'host', 'host pet page runs in host mode', String(mode));
  // The companion engine adds its samples and interrupts, its profile loader the overlay notice.
  const companionEvents = ['pemo://companion-sample', 'pemo://companion-interrupt', 'pemo://companion-overlay-updated'];
  const petEvents = seen.listens.filter((e) => e !== 'pemo://bus' && !companionEvents.includes(e));
  check(petEvents.length === 14 && new Set(petEvents).size === 14 && seen.listens.includes('pemo://bus'),
    'host pet page listens to each of its 14 events once, and to the bus', seen.listens.join(','));
  check(companionEvents.every((e) => seen.listens.filter((l) => l === e).length === 1),
    'host pet page\'s companion listens to its samples, interrupts and profile changes once each', seen.listens.join(','));
  check(JSON.stringify(seen.magic) === '[[]]', 'host pet page asks for the magic state once, without arguments', JSON.stringify(seen.magic));
  const sprites = requests.filter((path) => path.startsWith('/sprites/'));
  check(sprites.includes('/sprites/skins/jinli/idle_loop.webp'), 'host pet stage draws the stored skin', sprites.join(','));
  await pet.evaluate(() => window.__PEMO_FAKE__.deliver('pemo://bus', { type: 'PET_SKIN_CHANGED', skinId: 'shanhai' }));
  await waitForSkin(pet, 'shanhai', 'host pet page follows PET_SKIN_CHANGED on pemo://bus');
  await checkFrameNotices(pet);
  await context.close();
}

// The stage tells the host of its frames a few times a second while the fox moves (the host cuts
// the window to them without a compositing manager), and nothing while she is still. The still
// stage is watched only after the welcome wave (its timers run from the page's start) is over, as
// its start and end are changes of picture that the host is rightly told of.
async function checkFrameNotices(pet) {
  const noticesOver = async (ms) => {
    const from = await pet.evaluate(() => window.__PEMO_FAKE__.frameNotices);
    await pet.waitForTimeout(ms);
    return (await pet.evaluate(() => window.__PEMO_FAKE__.frameNotices)) - from;
  };
  const moving = await noticesOver(2000);
  check(moving >= 1 && moving <= 9, 'host pet stage tells the host of its frames, at most four times a second', String(moving));
  await pet.emulateMedia({ reducedMotion: 'reduce' });
  await pet.clock.runFor(4000);
  await pet.waitForTimeout(1000);
  const still = await noticesOver(2000);
  check(still === 0, 'a still host pet stage (reduced motion) tells the host of no frame', String(still));
}

// Host mode with the fake IPC object, its registrations held back: the optimizer page signals
// ready only once the shell's and the panel's registrations (and the bus) have completed.
async function checkOptimizerPageInHost() {
  const context = await browser.newContext();
  const tab = await context.newPage();
  await tab.addInitScript({ content: fakeHostScript({ label: 'optimizer', delayListen: true }) });
  await tab.goto(`${origin}/optimizer.html`, { waitUntil: 'networkidle' });
  const held = await tab.evaluate(() => ({
    mode: document.querySelector('.pemo-glass-panel')?.getAttribute('data-mode'),
    readyCalls: window.__PEMO_FAKE__.readyCalls,
    listens: window.__PEMO_FAKE__.calls.filter((c) => c.command === 'plugin:event|listen').map((c) => c.args.event).sort(),
  }));
  check(held.mode === 'host', 'host optimizer page runs in host mode', String(held.mode));
  const wanted = ['pemo://bus', 'pemo://open-companion-settings', 'pemo://open-onboarding', 'pemo://optimizer-manual-height', 'pemo://optimizer-opened',
    'pemo://popup-placement', 'pemo://update-available', 'pemo://update-progress'];
  check(JSON.stringify(held.listens) === JSON.stringify(wanted), 'host optimizer page registers the shell\'s and the panel\'s events and the bus', held.listens.join(','));
  check(held.readyCalls === 0, 'host optimizer page waits for its registrations before signalling ready', String(held.readyCalls));
  await tab.evaluate(() => window.__PEMO_FAKE__.resolvePending());
  const ready = await tab.waitForFunction(() => window.__PEMO_FAKE__.readyCalls > 0, null, { timeout: 3000 }).then(() => true, () => false);
  await tab.waitForTimeout(200);
  const readyCalls = await tab.evaluate(() => window.__PEMO_FAKE__.readyCalls);
  check(ready && readyCalls === 1, 'host optimizer page signals ready once its registrations complete', String(readyCalls));
  await context.close();
}
