// The page's request preprocessing on mixed input of 10 KB, 100 KB and 1 MB (prose in both
// languages, flags, paths, a stack trace and a fenced block): median time of several runs.
import { fileURLToPath } from 'node:url';
import { createServer } from 'vite';

const root = fileURLToPath(new URL('..', import.meta.url));
const server = await createServer({ root, configFile: `${root}/vite.config.ts`, server: { middlewareMode: true }, appType: 'custom', logLevel: 'error' });
try {
  const { preprocess } = await server.ssrLoadModule('/src/PromptOptimizerPanel/preprocess.ts');
  const unit = [
    '帮我重构 src/server/main.rs 的接口，不对改成先写测试，返回 404 时要重试 3 次，超时 250ms。\n',
    'Please keep --ar 16:9 --v 6.1 and the userName field; see docs/api/v2/spec.md for details.\n',
    'Traceback (most recent call last):\n  File "app.py", line 3\nValueError: bad value\n',
    '```ts\nconst retry = (n: number) => n > 0 && fetch(url);\n```\n\n\n\n',
  ].join('');
  for (const kb of [10, 100, 1024]) {
    const text = unit.repeat(Math.ceil((kb * 1024) / Buffer.byteLength(unit))).slice(0, kb * 1024);
    const times = [];
    for (let run = 0; run < 7; run += 1) {
      const start = performance.now();
      preprocess(text, 'auto');
      times.push(performance.now() - start);
    }
    times.sort((a, b) => a - b);
    console.log(`preprocess ${kb} KB: median ${times[3].toFixed(1)} ms (min ${times[0].toFixed(1)}, max ${times[6].toFixed(1)})`);
  }
} finally {
  await server.close();
}
