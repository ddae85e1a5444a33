// `npm run dev` as a developer runs it: Vite serves the workbench from its sources on loopback,
// and a plain browser opens it, the character's strips coming from the build's art folder.
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';
import { fileURLToPath } from 'node:url';

const WEB = fileURLToPath(new URL('../../', import.meta.url));
const WORKBENCH_TITLE = '汀禾 · 提示词专业优化工作台';

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.on('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// The one command, on a free port; ready once it names its loopback address.
async function startDevServer(port) {
  const child = spawn('npm', ['run', '--silent', 'dev', '--', '--port', String(port)], {
    cwd: WEB,
    env: { ...process.env, FORCE_COLOR: '0', NO_COLOR: '1' },
    stdio: ['ignore', 'pipe', 'pipe'],
    detached: true, // its own process group (npm and the vite it starts), stopped by the group's id
  });
  let output = '';
  const ready = await new Promise((resolve) => {
    const timer = setTimeout(() => resolve(false), 60_000);
    child.stdout.on('data', (data) => {
      output += data;
      if (output.includes(`http://127.0.0.1:${port}/`)) {
        clearTimeout(timer);
        resolve(true);
      }
    });
    child.stderr.on('data', (data) => (output += data));
    child.on('exit', () => {
      clearTimeout(timer);
      resolve(false);
    });
  });
  const stopped = new Promise((resolve) => child.on('exit', resolve));
  return {
    ready,
    output: () => output,
    stop: async () => {
      if (child.exitCode === null) process.kill(-child.pid, 'SIGTERM');
      await stopped;
    },
  };
}

export async function checkDevServer(browser, check) {
  const port = await freePort();
  const origin = `http://127.0.0.1:${port}`;
  const dev = await startDevServer(port);
  const context = await browser.newContext();
  try {
    check(dev.ready, 'npm run dev serves the pages on loopback', dev.output());
    if (!dev.ready) return;
    const tab = await context.newPage();
    const problems = [];
    tab.on('console', (m) => m.type() === 'error' && problems.push(m.text()));
    tab.on('pageerror', (e) => problems.push(String(e)));
    tab.on('response', (r) => r.status() >= 400 && problems.push(`${r.status()} ${new URL(r.url()).pathname}`));
    const strip = tab.waitForResponse((r) => new URL(r.url()).pathname.startsWith('/sprites/'), { timeout: 60_000 });
    await tab.goto(`${origin}/`);
    const shown = await tab
      .waitForSelector('[data-workbench-character]', { timeout: 60_000 })
      .then(() => true, () => false);
    check(shown && (await tab.title()) === WORKBENCH_TITLE, 'npm run dev: the workbench opens in a plain browser', await tab.title());
    const served = await strip.then((r) => r.status(), (e) => String(e));
    check(served === 200, "npm run dev: the character's strips come from the build's art folder", String(served));
    check(problems.length === 0, 'npm run dev: the workbench loads without console errors', problems.join(' | '));
    const outside = await fetch(`${origin}/sprites/..%2f..%2fvite.config.ts`).then((r) => r.status);
    check(outside === 404, 'npm run dev: nothing outside the art folder is served as art', String(outside));
  } finally {
    await context.close();
    await dev.stop();
  }
}
