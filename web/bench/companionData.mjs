// The companion data in Chromium: validating the default script as a page's first load does it
// (target < 5 ms) and a worst-case assembly, 24 packs of 256 lines, 128 pinned and 512 muted lines
// (target < 50 ms). Each fresh page reports its first (cold) run; the medians are of warm runs.
// Usage: node companionData.mjs
import { build } from 'esbuild';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const PAGES = 7;
const ROUNDS = 15;

const bundled = await build({
  entryPoints: [fileURLToPath(new URL('./companionDataEntry.ts', import.meta.url))],
  bundle: true,
  write: false,
  format: 'iife',
  globalName: 'companionBench',
  target: 'es2022',
  minify: true,
  logLevel: 'error',
});
const script = bundled.outputFiles[0].text;

const browser = await chromium.launch({
  executablePath: process.env.PEMO_CHROMIUM ?? '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-background-networking', '--disable-component-update', '--no-first-run'],
});
const runs = [];
try {
  for (let i = 0; i < PAGES; i += 1) {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.setContent('<!doctype html><title>companion data</title>');
    await page.addScriptTag({ content: script });
    runs.push(await page.evaluate((rounds) => globalThis.companionBench.runCompanionBenchmark(rounds), ROUNDS));
    await context.close();
  }
} finally {
  await browser.close();
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const fmt = (ms) => `${ms.toFixed(2)} ms`;
const firstValidation = runs.map((r) => r.firstValidation);
const firstAssembly = runs.map((r) => r.firstAssembly);
console.log(
  `companion data in Chromium, ${PAGES} fresh pages: default script validation first ${fmt(median(firstValidation))} median ` +
    `(max ${fmt(Math.max(...firstValidation))}), warm ${fmt(median(runs.flatMap((r) => r.validations)))}; target < 5 ms`,
);
console.log(
  `worst-case assembly (24 packs x 256 lines, 128 pinned, 512 muted -> ${runs[0].lines} lines): first ` +
    `${fmt(median(firstAssembly))} median (max ${fmt(Math.max(...firstAssembly))}), warm ${fmt(median(runs.flatMap((r) => r.assemblies)))}; target < 50 ms`,
);
