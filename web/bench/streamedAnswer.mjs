// The optimizer page in Chromium receiving a 200 KB answer in 10,000 deltas from a loopback model
// service: the longest main-thread task while it streams (Long Tasks API: any task over 50 ms is
// reported) and the script time Chromium counts from the click until the text is complete.
// Usage: node streamedAnswer.mjs <dist folder>
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join } from 'node:path';
import { chromium } from 'playwright-core';

const dist = process.argv[2];
const RUNS = Number(process.env.RUNS ?? 3);
const DELTAS = 10_000;
const DELTAS_PER_PAUSE = Number(process.env.DELTAS_PER_PAUSE ?? 4);
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css' };
const CORS = {
  'Access-Control-Allow-Origin': '*',
  'Access-Control-Allow-Headers': 'Content-Type, Authorization',
  'Access-Control-Allow-Methods': 'POST, OPTIONS',
};

// 20 bytes of UTF-8 per delta (Chinese and ASCII), a line break now and then: 200 KB in all.
const PIECES = ['汀禾 prompt 12345\n', 'keep --ar 16:9 ok ', '步骤与约束 abcdefgh'];
const deltas = Array.from({ length: DELTAS }, (_, i) => PIECES[i % PIECES.length]);
const answerBytes = deltas.reduce((sum, d) => sum + Buffer.byteLength(d), 0);
const lastDelta = deltas.at(-1);
const sse = (content) => `data: ${JSON.stringify({ choices: [{ delta: { content } }] })}\n\n`;

const pages = createServer(async (req, res) => {
  const path = new URL(req.url, 'http://127.0.0.1').pathname.replace(/^\/+/, '') || 'index.html';
  try {
    const body = await readFile(join(dist, path));
    res.writeHead(200, { 'Content-Type': TYPES[extname(path)] ?? 'application/octet-stream' }).end(body);
  } catch {
    res.writeHead(404).end();
  }
});

const service = createServer((req, res) => {
  if (req.method === 'OPTIONS') {
    res.writeHead(204, CORS).end();
    return;
  }
  req.resume();
  req.on('end', async () => {
    res.writeHead(200, { ...CORS, 'Content-Type': 'text/event-stream' });
    res.write(sse('@role:software_architect|Bench Architect\n'));
    // One write per delta, a pause of a millisecond after every few: a fast model's pace.
    for (let i = 0; i < deltas.length; i++) {
      res.write(sse(deltas[i]));
      if (i % DELTAS_PER_PAUSE === 0) await new Promise((next) => setTimeout(next, 1));
    }
    res.end('data: [DONE]\n\n');
  });
});

// On a shared machine a task can last long because its thread waited for a core: the trace's
// thread time of the page's main-thread tasks counts only the work itself.
function longTasksByThreadTime(events) {
  const mainThread = events.find((e) => e.name === 'FireAnimationFrame' || e.name === 'Layout')?.tid;
  return events.filter((e) => e.name === 'RunTask' && e.tid === mainThread && (e.tdur ?? 0) > 50_000).map((e) => e.tdur / 1000);
}

const listen = (server) => new Promise((ready) => server.listen(0, '127.0.0.1', () => ready(server.address().port)));
const origin = `http://127.0.0.1:${await listen(pages)}`;
const serviceBase = `http://127.0.0.1:${await listen(service)}/v1`;

const browser = await chromium.launch({
  executablePath: process.env.PEMO_CHROMIUM ?? '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-background-networking', '--disable-component-update', '--no-first-run'],
});
const results = [];
try {
  for (let run = 0; run < RUNS; run++) {
    const context = await browser.newContext();
    const tab = await context.newPage();
    await tab.goto(`${origin}/optimizer.html`, { waitUntil: 'networkidle' });
    await tab.evaluate((base) => {
      const settings = { providerMode: 'custom', deepseekApiKey: '', customBaseUrl: base, customModelName: 'bench', customApiKey: 'sk-bench' };
      localStorage.setItem('pemo_model_settings_v3', JSON.stringify(settings));
    }, serviceBase);
    await tab.reload({ waitUntil: 'networkidle' });
    await tab.fill('.pemo-input-card textarea', '帮我写一份长文档的提示词');
    await tab.evaluate(() => {
      window.__longTasks = [];
      new PerformanceObserver((list) => window.__longTasks.push(...list.getEntries().map((e) => e.duration))).observe({ type: 'longtask' });
    });
    const cdp = await context.newCDPSession(tab);
    await cdp.send('Performance.enable');
    const scriptSeconds = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'ScriptDuration').value;
    const scriptBefore = await scriptSeconds();
    const started = performance.now();
    await browser.startTracing(tab, { categories: ['devtools.timeline'] });
    await tab.click('.pemo-generate-btn');
    await tab.waitForFunction(() => document.querySelector('.pemo-generate-btn')?.disabled === false, null, { timeout: 300_000, polling: 100 });
    const wallMs = performance.now() - started;
    const cpuLongTasks = longTasksByThreadTime(JSON.parse((await browser.stopTracing()).toString()).traceEvents);
    const scriptMs = ((await scriptSeconds()) - scriptBefore) * 1000;
    const shown = await tab.evaluate(() => document.querySelector('.pemo-output-pre')?.textContent ?? '');
    if (!shown.includes(lastDelta.trim())) throw new Error(`the answer did not arrive: ${await tab.evaluate(() => document.querySelector('.pemo-error-bar')?.textContent)}`);
    const longTasks = await tab.evaluate(() => window.__longTasks);
    results.push({ wallMs, scriptMs, longest: Math.max(0, ...longTasks), longTasks: longTasks.length, cpuLongest: Math.max(0, ...cpuLongTasks), cpuLongTasks: cpuLongTasks.length, shown: shown.length });
    await context.close();
  }
} finally {
  await browser.close();
  pages.close();
  service.close();
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
console.log(`streamed answer: ${answerBytes} bytes in ${DELTAS} deltas, ${RUNS} fresh profiles (${results[0].shown} characters shown)`);
for (const r of results) {
  console.log(`  wall ${r.wallMs.toFixed(0)} ms, script ${r.scriptMs.toFixed(0)} ms, tasks over 50 ms: ${r.longTasks} (longest ${r.longest.toFixed(0)} ms), ` +
    `by thread time: ${r.cpuLongTasks} (longest ${r.cpuLongest.toFixed(0)} ms)`);
}
console.log(`median script time ${median(results.map((r) => r.scriptMs)).toFixed(0)} ms (target < 2000 ms), ` +
  `longest task ${Math.max(...results.map((r) => r.longest)).toFixed(0)} ms, by thread time ${Math.max(...results.map((r) => r.cpuLongest)).toFixed(0)} ms ` +
  `(target: none over 50 ms)`);
