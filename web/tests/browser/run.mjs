// Browser tier: the built pages in Debian's Chromium (headless, no sandbox, background networking
// off, a fresh profile) served from dist/ on a loopback port, as a plain browser sees them.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const dist = fileURLToPath(new URL('../../dist/', import.meta.url));
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.webp': 'image/webp' };

// The same fallbacks as the desktop host: the path, then ".html", then "/index.html", then the workbench.
async function resolve(pathname) {
  const path = normalize(decodeURIComponent(pathname.replace(/\/$/, ''))).replace(/^\/+/, '') || 'index.html';
  if (path.startsWith('..')) return null;
  for (const candidate of [path, `${path}.html`, `${path}/index.html`, 'index.html']) {
    try {
      return { body: await readFile(join(dist, candidate)), type: TYPES[extname(candidate)] ?? 'application/octet-stream' };
    } catch {
      // next fallback
    }
  }
  return null;
}

const requests = [];
const server = createServer(async (req, res) => {
  const url = new URL(req.url, 'http://127.0.0.1');
  requests.push(url.pathname);
  const file = await resolve(url.pathname);
  if (!file) {
    res.writeHead(404).end();
    return;
  }
  res.writeHead(200, { 'Content-Type': file.type }).end(file.body);
});
await new Promise((ready) => server.listen(0, '127.0.0.1', ready));
const origin = `http://127.0.0.1:${server.address().port}`;

const PAGES = {
  'index.html': { title: '汀禾 · 提示词专业优化工作台', preloads: ['userPreferences', 'PromptOptimizerPanel', 'PemoCharacter', 'useCompanion'], transparent: false, entry: 'main' },
  'pet.html': { title: '汀禾', preloads: ['userPreferences', 'useCompanion', 'PemoCharacter'], transparent: true, entry: 'pet' },
  'optimizer.html': { title: '汀禾 · 提示词专业优化', preloads: ['userPreferences', 'core', 'event', 'PromptOptimizerPanel'], transparent: true, entry: 'optimizer' },
};
const FRAMEWORK = /\/assets\/(core|event)-[^/]+\.js$/;
const chunk = (href) => /\/assets\/([A-Za-z]+)-[^/]+\.(js|css)$/.exec(href)?.[1];

let passed = 0;
let failed = 0;
function check(ok, name, detail = '') {
  if (ok) passed++;
  else failed++;
  console.log(`${ok ? 'ok' : 'not ok'} - ${name}${ok || !detail ? '' : `: ${detail}`}`);
}

const browser = await chromium.launch({
  executablePath: process.env.PEMO_CHROMIUM ?? '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-background-networking', '--disable-component-update', '--no-first-run', '--disable-sync'],
});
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
      mode: document.querySelector('.bridge-probe')?.getAttribute('data-mode') ?? null,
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
    check(head.mode === 'browser', `${page} shows plain-browser mode`, String(head.mode));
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
} finally {
  await browser.close();
  server.close();
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
