// The pack manager in Chromium over a pool of about 980 assembled lines with 128 pinned lines:
// opening it (render and layout; target < 50 ms) and each filter keystroke until laid out (target
// < 16 ms). The first opening on a fresh page also pays for compiling the page's code and its first
// style pass, so it is reported apart from the openings after it. The load average is printed
// beside the figures: the machine is shared.
// Usage: node packManager.mjs
import { build } from 'esbuild';
import os from 'node:os';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const PAGES = 9;
const KEYSTROKES = 'line 4';
const WARM_OPENINGS = 5;

const result = await build({
  entryPoints: [fileURLToPath(new URL('./packManagerEntry.tsx', import.meta.url))],
  bundle: true,
  write: false,
  outdir: 'out',
  format: 'iife',
  globalName: 'packManagerBench',
  target: 'es2022',
  jsx: 'automatic',
  minify: true,
  define: { 'process.env.NODE_ENV': '"production"' },
  loader: { '.json': 'json' },
  logLevel: 'error',
});
const script = result.outputFiles.find((f) => f.path.endsWith('.js')).text;
const style = result.outputFiles.find((f) => f.path.endsWith('.css'))?.text ?? '';

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const fmt = (ms) => `${ms.toFixed(1)} ms`;
const load = () => os.loadavg()[0].toFixed(1);

const browser = await chromium.launch({
  executablePath: process.env.PEMO_CHROMIUM ?? '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-background-networking', '--disable-component-update', '--no-first-run'],
});
try {
  const runs = [];
  for (let i = 0; i < PAGES; i += 1) {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.setContent('<!doctype html><title>pack manager</title>');
    await page.addStyleTag({ content: style });
    await page.addScriptTag({ content: script });
    runs.push(await page.evaluate(([keys, warm]) => globalThis.packManagerBench.runPackManagerBenchmark(keys, warm), [KEYSTROKES, WARM_OPENINGS]));
    await context.close();
  }
  const keys = runs.flatMap((r) => r.keys);
  const p90 = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length * 0.9)];
  console.log(`pack manager in Chromium, ${PAGES} fresh pages; pool ${runs[0].lines} lines with ${runs[0].pinned} pinned, ${runs[0].rows} rows drawn; load average ${load()}`);
  console.log(`first opening on a fresh page: ${fmt(median(runs.map((r) => r.first.total)))} median (script ${fmt(median(runs.map((r) => r.first.script)))})`);
  console.log(`opening: ${fmt(median(runs.flatMap((r) => r.warm)))} median, ${fmt(p90(runs.flatMap((r) => r.warm)))} 90th percentile; target < 50 ms`);
  console.log(`filter keystroke: ${fmt(median(keys))} median, ${fmt(p90(keys))} 90th percentile over ${keys.length}; target < 16 ms; load average ${load()}`);
} finally {
  await browser.close();
}
