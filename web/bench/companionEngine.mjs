// The companion engine's cost per sample: `CompanionEngine.step` on a 256-rule, 1,024-line
// profile over a simulated day of samples at the back end's pace, in Node's V8 (the pages' engine;
// its clock resolves microseconds, a page's does not). Target: 99th percentile under 0.5 ms. The
// load average is printed beside the figures: the machine is shared.
// Usage: node companionEngine.mjs
import { build } from 'esbuild';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const REPEATS = 12;

const result = await build({
  entryPoints: [fileURLToPath(new URL('./companionEngineEntry.ts', import.meta.url))],
  bundle: true,
  write: false,
  format: 'esm',
  platform: 'neutral',
  target: 'es2022',
  logLevel: 'error',
  loader: { '.json': 'json', '.css': 'empty' },
});
const bundled = join(mkdtempSync(join(os.tmpdir(), 'pemo-engine-bench-')), 'entry.mjs');
writeFileSync(bundled, result.outputFiles[0].text);
const { runStepBenchmark } = await import(pathToFileURL(bundled).href);
rmSync(dirname(bundled), { recursive: true });

const load = () => os.loadavg()[0].toFixed(1);
const at = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
const us = (ms) => `${(ms * 1000).toFixed(1)} µs`;

console.log(`companion engine step, Node ${process.version}; load average ${load()}`);
const { times, rules, lines, spoken, performed } = runStepBenchmark(REPEATS);
// The first round warms the JIT; the figures are over the rounds after it.
const warm = times.slice(Math.floor(times.length / REPEATS)).sort((a, b) => a - b);
console.log(
  `step per sample (${rules} rules, ${lines} lines, ${warm.length} samples, ${performed} performances, ${spoken} lines spoken): ` +
    `median ${us(at(warm, 0.5))}, p99 ${us(at(warm, 0.99))}, max ${us(warm[warm.length - 1])}; ` +
    `first round p99 ${us(at(times.slice(0, Math.floor(times.length / REPEATS)).sort((a, b) => a - b), 0.99))}; ` +
    `target p99 < 500 µs; load average ${load()}`,
);
