// Size of the shared module chunk and, over fresh Chromium profiles, the time V8 spends on it at
// pet.html's start, read from Chromium's trace: the chunk's (lazy) compile, and the evaluation of
// the page's module graph, which is the shared chunk's evaluation (React included) plus the
// page's own small chunks and the root's creation: an upper bound for the shared chunk.
// Usage: node sharedModule.mjs <dist folder>
import { createServer } from 'node:http';
import { readdir, readFile } from 'node:fs/promises';
import { extname, join } from 'node:path';
import { brotliCompressSync, constants } from 'node:zlib';
import { chromium } from 'playwright-core';

const dist = process.argv[2];
const RUNS = 15;
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css' };

const chunkName = (await readdir(join(dist, 'assets'))).find((f) => /^userPreferences-.*\.js$/.test(f));
const chunk = await readFile(join(dist, 'assets', chunkName));
const brotli = brotliCompressSync(chunk, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } });

const server = createServer(async (req, res) => {
  const path = new URL(req.url, 'http://127.0.0.1').pathname.replace(/^\/+/, '') || 'index.html';
  let body;
  try {
    body = await readFile(join(dist, path));
  } catch {
    res.writeHead(404).end();
    return;
  }
  res.writeHead(200, { 'Content-Type': TYPES[extname(path)] ?? 'application/octet-stream' }).end(body);
});
await new Promise((ready) => server.listen(0, '127.0.0.1', ready));
const origin = `http://127.0.0.1:${server.address().port}`;

const browser = await chromium.launch({
  executablePath: process.env.PEMO_CHROMIUM ?? '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-background-networking', '--disable-component-update', '--no-first-run'],
});
const compileMs = [];
const evaluateMs = [];
try {
  for (let run = 0; run < RUNS; run++) {
    const context = await browser.newContext();
    const page = await context.newPage();
    await browser.startTracing(page, { categories: ['v8', 'devtools.timeline'] });
    await page.goto(`${origin}/pet.html`, { waitUntil: 'networkidle' });
    const events = JSON.parse((await browser.stopTracing()).toString()).traceEvents;
    // The graph's evaluation event names no address: take the ones on the thread that compiled
    // the shared chunk, which is the page's main thread.
    const compiled = events.filter((e) => e.name === 'v8.compileModule' && String(e.args?.fileName ?? '').includes(chunkName));
    const thread = compiled[0]?.tid;
    compileMs.push(compiled.reduce((sum, e) => sum + (e.dur ?? 0) / 1000, 0));
    evaluateMs.push(
      events.filter((e) => e.name === 'v8.evaluateModule' && e.tid === thread).reduce((sum, e) => sum + (e.dur ?? 0) / 1000, 0),
    );
    await context.close();
  }
} finally {
  await browser.close();
  server.close();
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const max = (values) => Math.max(...values);
console.log(`shared module ${chunkName}: ${chunk.length} bytes raw, ${brotli.length} bytes Brotli (quality 11)`);
console.log(`pet.html in Chromium, ${RUNS} fresh profiles: compile ${median(compileMs).toFixed(2)} ms median (max ${max(compileMs).toFixed(2)}), ` +
  `module graph evaluation ${median(evaluateMs).toFixed(2)} ms median (max ${max(evaluateMs).toFixed(2)}); target < 30 ms`);
