// The built pages on a loopback port as the desktop host serves them: the sprite strips from the
// art folder under /sprites/ (each skin's first idle frame alone under /first-frames/), the character test page (when built) under /stage/, the rest from
// dist/ with the host's fallbacks. Shared by the browser tier, the gallery and the benchmarks.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';
import { fileURLToPath } from 'node:url';

// The pages from web/dist, or from the folder PEMO_PAGES_DIST names (a build tree's built pages).
export const DIST = process.env.PEMO_PAGES_DIST ?? fileURLToPath(new URL('../../dist/', import.meta.url));
// The sprite strips come from the art folder the build draws (as the desktop host serves them).
export const ART = process.env.PEMO_GENERATED_ART ?? fileURLToPath(new URL('../../../build/generated/art/', import.meta.url));
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.webp': 'image/webp' };

export async function startPageServer({ dist = DIST, art = ART, stage = null } = {}) {
  // The same fallbacks as the desktop host: the path, then ".html", then "/index.html", then the workbench.
  async function resolve(pathname) {
    const path = normalize(decodeURIComponent(pathname.replace(/\/$/, ''))).replace(/^\/+/, '') || 'index.html';
    if (path.startsWith('..')) return null;
    const isStage = stage && (path === 'stage' || path.startsWith('stage/'));
    const roots = path.startsWith('sprites/') || path.startsWith('first-frames/') ? [[art, path.replace(/^first-frames\//, 'first_frames/')]] : isStage ? [[stage, path.slice(6) || 'index.html']] : [];
    for (const [root, candidate] of [...roots, ...[path, `${path}.html`, `${path}/index.html`, 'index.html'].map((c) => [dist, c])]) {
      try {
        return { body: await readFile(join(root, candidate)), type: TYPES[extname(candidate)] ?? 'application/octet-stream' };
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
  return { origin: `http://127.0.0.1:${server.address().port}`, requests, close: () => server.close() };
}

export function launchChromium(chromium) {
  return chromium.launch({
    executablePath: process.env.PEMO_CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-background-networking', '--disable-component-update', '--no-first-run', '--disable-sync'],
  });
}
