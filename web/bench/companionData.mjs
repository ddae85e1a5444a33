// The companion data in Chromium: validating the built-in script as a page's load does it
// (target < 5 ms) and a worst-case assembly, 24 packs of 256 lines, 128 pinned and 512 muted lines
// (target < 50 ms). Every figure is a median over fresh pages: the first run on each page (what a
// page's load pays) and the warm runs after it. The load average is printed beside the figures:
// the machine is shared, and a busy machine stretches every first run.
// Usage: node companionData.mjs
import { build } from 'esbuild';
import os from 'node:os';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const PAGES = 11;
const ROUNDS = 15;

async function bundle(entry) {
  const result = await build({
    entryPoints: [fileURLToPath(new URL(entry, import.meta.url))],
    bundle: true,
    write: false,
    format: 'iife',
    globalName: 'companionBench',
    target: 'es2022',
    minify: true,
    logLevel: 'error',
  });
  return result.outputFiles[0].text;
}

// Each run gets a page of its own, so its first call is the page's first.
async function onFreshPages(browser, script, run) {
  const runs = [];
  for (let i = 0; i < PAGES; i += 1) {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.setContent('<!doctype html><title>companion data</title>');
    await page.addScriptTag({ content: script });
    runs.push(await page.evaluate(run, ROUNDS));
    await context.close();
  }
  return runs;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const fmt = (ms) => `${ms.toFixed(1)} ms`;
const load = () => os.loadavg()[0].toFixed(1);

function report(label, runs, target) {
  const firsts = runs.map((r) => r.first);
  console.log(
    `${label}: first ${fmt(median(firsts))} median (min ${fmt(Math.min(...firsts))}, max ${fmt(Math.max(...firsts))}), ` +
      `warm ${fmt(median(runs.flatMap((r) => r.warm)))} median; target < ${target} ms; load average ${load()}`,
  );
}

const [validation, assembly] = await Promise.all([bundle('./companionValidationEntry.ts'), bundle('./companionDataEntry.ts')]);
const browser = await chromium.launch({
  executablePath: process.env.PEMO_CHROMIUM ?? '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-background-networking', '--disable-component-update', '--no-first-run'],
});
try {
  console.log(`companion data in Chromium, ${PAGES} fresh pages each; load average ${load()}`);
  const validations = await onFreshPages(browser, validation, (rounds) => globalThis.companionBench.runValidationBenchmark(rounds));
  report('built-in script validation at load', validations, 5);
  const assemblies = await onFreshPages(browser, assembly, (rounds) => globalThis.companionBench.runAssemblyBenchmark(rounds));
  report(`worst-case assembly (24 packs x 256 lines, 128 pinned, 512 muted -> ${assemblies[0].lines} lines)`, assemblies, 50);
} finally {
  await browser.close();
}
