// The pet page inside the program at typing speed: the fake IPC object stands in for the host and
// delivers 8 key strikes and 4 companion samples a second (an activity tick each second) for 60 s.
// Reports the page's script time per second (share of the second; target under 3 %) and the JS
// heap after a collection at the start and at the end (flat), with the load average beside them.
// Usage: node petPage.mjs <dist folder> [art folder] [seconds]
import { readFile } from 'node:fs/promises';
import { loadavg } from 'node:os';
import { chromium } from 'playwright-core';
import { transformWithEsbuild } from 'vite';
import { launchChromium, startPageServer } from '../tests/browser/pageServer.mjs';

const dist = process.argv[2];
const art = process.argv[3] ?? process.env.PEMO_GENERATED_ART;
const seconds = Number(process.argv[4] ?? 60);
const load = () => loadavg().map((v) => v.toFixed(1)).join(' ');

const fakeSource = await readFile(new URL('../src/testing/fakeIpc.ts', import.meta.url), 'utf8');
const { code } = await transformWithEsbuild(fakeSource, 'fakeIpc.ts', { format: 'esm', loader: 'ts' });
const { installFakeIpc } = await import(`data:text/javascript;base64,${Buffer.from(code).toString('base64')}`);

// Page side: the back end's stream at typing speed, stamped with the page's clock.
function typeAlong() {
  const fake = window.__PEMO_FAKE__;
  let strike = 0;
  let sample = 0;
  window.__typing = [
    setInterval(() => {
      strike += 1;
      fake.deliver('pemo://key-strike', { hand: strike % 2 ? 'left' : 'right', seq: strike, kpm: 240, state: 'typing', observedAtMs: Date.now() });
    }, 125),
    setInterval(() => {
      sample += 1;
      fake.deliver('pemo://companion-sample', {
        sample: { seq: sample, count: 2, elapsedMs: 250, idleMs: 60, perched: sample % 80 < 40, targetChanged: false, enabled: true },
        observedAtMs: Date.now(),
      });
    }, 250),
    setInterval(() => {
      fake.deliver('pemo://activity-tick', { ewmaKpm: 240, state: 'typing', sustainedTypingSecs: 5, idleSecs: 0, clipboardJustCopied: false, observedAtMs: Date.now() });
    }, 1000),
  ];
}

const server = await startPageServer({ dist, art });
const browser = await launchChromium(chromium);
try {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.addInitScript({ content: `(${installFakeIpc.toString()})(window, ${JSON.stringify({ label: 'pet', answers: { get_magic_state: { resolve: null } } })});` });
  await page.goto(`${server.origin}/pet.html`, { waitUntil: 'networkidle' });
  await page.waitForFunction(() => window.__PEMO_FAKE__.readyCalls > 0, null, { timeout: 30000 });
  await page.waitForTimeout(3000);
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const metrics = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
  const heap = async () => {
    await cdp.send('HeapProfiler.collectGarbage');
    return (await metrics()).JSHeapUsedSize;
  };
  // Share of each wall-clock second the page's scripts ran.
  const scriptShares = async (count) => {
    const shares = [];
    let last = await metrics();
    for (let s = 0; s < count; s++) {
      await page.waitForTimeout(1000);
      const now = await metrics();
      shares.push((now.ScriptDuration - last.ScriptDuration) / (now.Timestamp - last.Timestamp));
      last = now;
    }
    return shares;
  };
  const heapStart = await heap();
  const loadStart = load();
  // The same page without events first: what the drawing alone costs on this machine now.
  const quiet = await scriptShares(Math.min(10, seconds));
  await page.evaluate(typeAlong);
  const shares = await scriptShares(seconds);
  await page.evaluate(() => window.__typing.forEach(clearInterval));
  const heapEnd = await heap();
  const strikes = await page.evaluate(() => window.__PEMO_FAKE__.calls.length);
  const summary = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    const pct = (q) => (100 * sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]).toFixed(2);
    const mean = (100 * values.reduce((a, b) => a + b, 0)) / values.length;
    return `mean ${mean.toFixed(2)} %, median ${pct(0.5)} %, p95 ${pct(0.95)} %, max ${pct(1)} %`;
  };
  console.log(`pet page at typing speed for ${seconds} s (8 key strikes, 4 samples, 1 tick a second)`);
  console.log(`  script time per second: ${summary(shares)} (target < 3 %)`);
  console.log(`  the same page quiet, ${quiet.length} s before: ${summary(quiet)}`);
  console.log(`  JS heap after collection: start ${(heapStart / 1048576).toFixed(2)} MiB, end ${(heapEnd / 1048576).toFixed(2)} MiB`);
  console.log(`  page calls recorded: ${strikes}; load average ${loadStart} at start, ${load()} at end`);
  await context.close();
} finally {
  await browser.close();
  server.close();
}
