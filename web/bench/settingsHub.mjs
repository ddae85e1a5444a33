// The settings hub in Chromium on the built optimizer page: opening it from the gear (every
// section, the companion card included) and switching tabs, each timed in the page from the click
// until the browser has laid the result out; target < 50 ms for both. The first opening on a fresh
// page also pays for compiling the hub's code, so it is reported apart. The load average is
// printed beside the figures: the machine is shared.
// Usage: node settingsHub.mjs <dist folder>
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import os from 'node:os';
import { extname, join } from 'node:path';
import { chromium } from 'playwright-core';

const dist = process.argv[2];
const PAGES = 5;
const ROUNDS = 6;
const TABS = ['sound', 'model', 'pet', 'system', 'all'];
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.webp': 'image/webp', '.json': 'application/json' };

const server = createServer(async (req, res) => {
  const path = new URL(req.url, 'http://127.0.0.1').pathname.replace(/^\/+/, '') || 'index.html';
  try {
    const body = await readFile(join(dist, path));
    res.writeHead(200, { 'Content-Type': TYPES[extname(path)] ?? 'application/octet-stream' }).end(body);
  } catch {
    res.writeHead(404).end();
  }
});
await new Promise((ready) => server.listen(0, '127.0.0.1', ready));
const origin = `http://127.0.0.1:${server.address().port}`;

const sorted = (values) => [...values].sort((a, b) => a - b);
const median = (values) => sorted(values)[Math.floor(values.length / 2)];
const p90 = (values) => sorted(values)[Math.floor(values.length * 0.9)];
const fmt = (ms) => `${ms.toFixed(1)} ms`;
const load = () => os.loadavg()[0].toFixed(1);

// In the page: a click, React's commit of it (a microtask queued by the click, so it runs before
// the one awaited here), then a layout read that makes the browser finish style and layout. The
// answer also says which tab the hub then shows, so a click that did nothing is noticed.
const timedClick = async (selector) => {
  const start = performance.now();
  document.querySelector(selector).click();
  await new Promise((committed) => queueMicrotask(committed));
  void document.body.offsetHeight;
  const spent = performance.now() - start;
  await new Promise((quiet) => setTimeout(quiet, 30));
  return { spent, tab: document.querySelector('.pemo-settings-hub')?.getAttribute('data-tab') ?? null };
};

const browser = await chromium.launch({
  executablePath: process.env.PEMO_CHROMIUM ?? '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-background-networking', '--disable-component-update', '--no-first-run'],
});
try {
  const first = [];
  const openings = [];
  const switches = [];
  const byTab = {};
  for (let i = 0; i < PAGES; i += 1) {
    const context = await browser.newContext({ viewport: { width: 412, height: 480 } });
    const page = await context.newPage();
    await page.addInitScript(() => {
      localStorage.setItem('pemo_locale_v1', 'en');
      localStorage.setItem('pemo_user_prefs_mirror_v1', JSON.stringify({ audio: { typingToneMode: 'piano' } }));
    });
    await page.goto(`${origin}/optimizer.html`, { waitUntil: 'networkidle' });
    const gear = '.pemo-header button[title="Settings"]';
    for (let round = 0; round < ROUNDS; round += 1) {
      const opened = await page.evaluate(timedClick, gear);
      if (opened.tab !== 'all') throw new Error(`the gear did not open the hub (${opened.tab})`);
      (round === 0 ? first : openings).push(opened.spent);
      for (const tab of TABS) {
        const shown = await page.evaluate(timedClick, `.pemo-settings-nav-pill[data-tab="${tab}"]`);
        if (shown.tab !== tab) throw new Error(`tab ${tab} did not open (${shown.tab})`);
        switches.push(shown.spent);
        (byTab[tab] ??= []).push(shown.spent);
      }
      await page.evaluate(timedClick, gear);
    }
    await context.close();
  }
  console.log(`settings hub in Chromium, ${PAGES} fresh pages x ${ROUNDS} rounds; load average ${load()}`);
  console.log(`first opening on a fresh page: ${fmt(median(first))} median`);
  console.log(`opening: ${fmt(median(openings))} median, ${fmt(p90(openings))} 90th percentile; target < 50 ms`);
  console.log(`tab switch to each tab, median: ${TABS.map((tab) => `${tab} ${fmt(median(byTab[tab]))}`).join(', ')}`);
  console.log(`tab switch: ${fmt(median(switches))} median, ${fmt(p90(switches))} 90th percentile over ${switches.length}; target < 50 ms; load average ${load()}`);
} finally {
  await browser.close();
  server.close();
}
