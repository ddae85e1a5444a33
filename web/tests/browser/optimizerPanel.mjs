// The optimizer panel in a plain browser against a loopback model service started here: the
// streamed answer, the matched-role badge, the must-keep audit and Append, copy, what the request
// carried, a service that never answers, an error page of a megabyte, and the oldest stored key.
import { createServer } from 'node:http';

const CORS = {
  'Access-Control-Allow-Origin': '*',
  'Access-Control-Allow-Headers': 'Content-Type, Authorization',
  'Access-Control-Allow-Methods': 'POST, OPTIONS',
};
const sse = (content) => `data: ${JSON.stringify({ choices: [{ delta: { content } }] })}\n\n`;
const ANSWER = ['@role:software_architect|Mock Architect\n', '# 角色设定\n你是资深工程师。\n', '# 核心任务\n修复 src/main.rs 的接口。'];
const ERROR_PAGE = '<html>' + 'E'.repeat(1024 * 1024);

async function startMockService() {
  const state = { mode: 'stream', requests: [] };
  const hanging = new Set();
  const server = createServer((req, res) => {
    if (req.method === 'OPTIONS') {
      res.writeHead(204, CORS).end();
      return;
    }
    let body = '';
    req.on('data', (part) => (body += part));
    req.on('end', async () => {
      state.requests.push({ path: req.url, authorization: req.headers.authorization, body });
      if (state.mode === 'hang') {
        hanging.add(res);
        return;
      }
      if (state.mode === 'error') {
        res.writeHead(500, { ...CORS, 'Content-Type': 'text/html' }).end(ERROR_PAGE);
        return;
      }
      res.writeHead(200, { ...CORS, 'Content-Type': 'text/event-stream' });
      for (const piece of ANSWER) {
        res.write(sse(piece));
        await new Promise((done) => setTimeout(done, 60));
      }
      res.end('data: [DONE]\n\n');
    });
  });
  await new Promise((ready) => server.listen(0, '127.0.0.1', ready));
  return {
    state,
    base: `http://127.0.0.1:${server.address().port}/v1`,
    close() {
      for (const res of hanging) res.destroy();
      server.close();
    },
  };
}

export async function checkOptimizerInBrowser(browser, origin, check) {
  const service = await startMockService();
  const context = await browser.newContext();
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin });
  const tab = await context.newPage();
  try {
    await tab.goto(`${origin}/optimizer.html`, { waitUntil: 'networkidle' });
    await tab.evaluate(() => localStorage.setItem('pemo_model_settings_v1', JSON.stringify({ apiKey: ' sk-v1 ' })));
    await tab.reload({ waitUntil: 'networkidle' });
    const migrated = await tab.evaluate(() => ({
      v3: JSON.parse(localStorage.getItem('pemo_model_settings_v3') ?? '{}'),
      v1: localStorage.getItem('pemo_model_settings_v1'),
    }));
    check(migrated.v3.deepseekApiKey === 'sk-v1' && migrated.v1 === null, 'optimizer: a v1 key is migrated and the v1 record removed', JSON.stringify(migrated));

    const settings = { providerMode: 'custom', deepseekApiKey: '', customBaseUrl: service.base, customModelName: 'mock-model', customApiKey: 'sk-mock' };
    await tab.evaluate((s) => localStorage.setItem('pemo_model_settings_v3', JSON.stringify(s)), settings);
    await tab.reload({ waitUntil: 'networkidle' });

    await tab.fill('.pemo-input-card textarea', '帮我修复 src/main.rs 里返回 404 的接口问题，并补上回归测试用例');
    await tab.press('.pemo-input-card textarea', 'Control+Enter');
    const streamed = await tab
      .waitForFunction(() => document.querySelector('.pemo-output-pre')?.textContent?.includes('修复 src/main.rs 的接口。') && !document.querySelector('.pemo-generate-btn')?.disabled, null, { timeout: 10_000 })
      .then(() => true, () => false);
    const shown = await tab.evaluate(() => ({
      output: document.querySelector('.pemo-output-pre')?.textContent ?? '',
      badge: document.querySelector('.pemo-active-role-badge')?.textContent ?? '',
      fidelity: document.querySelector('.pemo-fidelity-bar')?.textContent ?? '',
      generateHeight: document.querySelector('.pemo-generate-btn')?.getBoundingClientRect().height ?? 0,
    }));
    check(streamed && shown.output.startsWith('# 角色设定\n你是资深工程师。'), 'optimizer: Ctrl+Enter streams the answer without its directive line', shown.output.slice(0, 80));
    check(shown.badge === '自动匹配：Mock Architect', 'optimizer: the badge shows the role the model named', shown.badge);
    check(shown.fidelity.includes('`404`') && !shown.fidelity.includes('src/main.rs'), 'optimizer: the fidelity bar names the dropped token', shown.fidelity);
    check(shown.generateHeight === 36, 'optimizer: beside the answer the generate button keeps its 36 px', String(shown.generateHeight));

    const [request] = service.state.requests;
    const body = JSON.parse(request?.body ?? '{}');
    check(request?.path === '/v1/chat/completions', 'optimizer: the request goes to the chat-completions path', request?.path);
    check(request?.authorization === 'Bearer sk-mock', 'optimizer: the request carries the Bearer key', request?.authorization);
    check(body.model === 'mock-model' && body.stream === true && body.messages?.length === 2, 'optimizer: the body names the model and streams', JSON.stringify(body).slice(0, 120));
    check(body.messages?.[1]?.content.includes('【只读硬约束词表（严禁改名、纠错或遗漏）】：\n`src/main.rs`、`404`'), 'optimizer: the user message carries the must-keep block');

    await tab.click('.pemo-fidelity-append-btn');
    const appended = await tab.evaluate(() => ({
      output: document.querySelector('.pemo-output-pre')?.textContent ?? '',
      bar: document.querySelector('.pemo-fidelity-bar') !== null,
    }));
    check(appended.output.includes('# 补充硬性约束（源自原始输入）\n- ') && appended.output.includes('`404`') && !appended.bar, 'optimizer: Append puts the token back and hides the bar', appended.output.slice(-120));

    await tab.click('.pemo-copy-btn');
    await tab.waitForFunction(() => document.querySelector('.pemo-copy-btn')?.textContent === '已复制 ✓', null, { timeout: 3000 }).catch(() => undefined);
    const clipboard = await tab.evaluate(() => navigator.clipboard.readText());
    check(clipboard === appended.output.trim(), 'optimizer: copy writes the prompt to the clipboard', clipboard.slice(0, 60));

    service.state.mode = 'hang';
    const started = Date.now();
    await tab.click('.pemo-generate-btn');
    const timedOut = await tab
      .waitForFunction(() => document.querySelector('.pemo-error-bar')?.textContent === '模型响应超时（14s），请检查网络或接口配置。', null, { timeout: 15_000 })
      .then(() => true, () => false);
    const usable = await tab.evaluate(() => !document.querySelector('.pemo-generate-btn')?.disabled);
    check(timedOut && usable && Date.now() - started < 15_000, 'optimizer: a hanging service gives the time-out text within 15 s and a usable button', `${Date.now() - started} ms`);

    service.state.mode = 'error';
    await tab.click('.pemo-generate-btn');
    const expected = '接口返回错误 (500)：<html>' + 'E'.repeat(294) + '…';
    const capped = await tab
      .waitForFunction((text) => document.querySelector('.pemo-error-bar')?.textContent === text, expected, { timeout: 10_000 })
      .then(() => true, () => false);
    check(capped, 'optimizer: a 500 with a 1 MB body gives the capped error text', await tab.evaluate(() => document.querySelector('.pemo-error-bar')?.textContent?.slice(0, 60)));
  } finally {
    await context.close();
    service.close();
  }
}
