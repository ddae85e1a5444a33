import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { EXPERT_ROLES, findExpertRole } from '../catalogues';
import { installFakeHost, removeWindow } from '../testing/fakeHost';
import { DEFAULT_MODEL_SETTINGS } from '../shared/modelSettings';
import { errorDetail, generateInBrowser, generateInHost, type GenerationParams, type TriageResult } from './generation';

const encoder = new TextEncoder();
const event = (content: string) => `data: ${JSON.stringify({ choices: [{ delta: { content } }] })}\n\n`;

interface Seen {
  updates: string[];
  roles: Array<[string, string]>;
  triage: TriageResult[];
  audits: string[][];
}

function params(overrides: Partial<GenerationParams> = {}): { params: GenerationParams; seen: Seen } {
  const seen: Seen = { updates: [], roles: [], triage: [], audits: [] };
  return {
    seen,
    params: {
      rawInput: '  修复 src/main.rs 里返回 404 的接口，顺便补上单元测试，谢谢  ',
      isAutoRole: true,
      thinkingMode: 'direct',
      triageMode: 'auto',
      role: findExpertRole('software_architect', []),
      allRoles: EXPERT_ROLES,
      locale: 'en',
      settings: { ...DEFAULT_MODEL_SETTINGS, deepseekApiKey: 'sk-test' },
      onUpdate: (t) => seen.updates.push(t),
      onRoleMatched: (id, title) => seen.roles.push([id, title]),
      onTriageResolved: (t) => seen.triage.push(t),
      onFidelityAudit: (m) => seen.audits.push(m),
      ...overrides,
    },
  };
}

// A response whose body hands out the given chunks, then ends (or hangs when told to).
function streamResponse(chunks: readonly string[], init: ResponseInit = {}, hangAfter = false): Response {
  let index = 0;
  const body = new ReadableStream<Uint8Array>({
    pull(controller) {
      if (index < chunks.length) controller.enqueue(encoder.encode(chunks[index++]));
      else if (!hangAfter) controller.close();
      else return new Promise(() => undefined);
    },
  });
  return new Response(body, init);
}

describe('plain-browser generation', () => {
  it('posts the request, reads the directives off the stream and audits the result', async () => {
    const { params: p, seen } = params({ thinkingMode: 'deep' });
    const fetcher = vi.fn(async () =>
      streamResponse(['data: {"choices":[{"delta":{"content":"@role:software_arch', 'itect|Principal Engineer\\n"}}]}\n\n', event('# Role\nFix src/main.rs'), 'data: [DONE]\n\n']),
    );
    const result = await generateInBrowser(p, { fetch: fetcher as unknown as typeof fetch });
    const [url, init] = fetcher.mock.calls[0] as unknown as [string, RequestInit];
    expect(url).toBe('https://api.deepseek.com/chat/completions');
    expect((init.headers as Record<string, string>).Authorization).toBe('Bearer sk-test');
    const body = JSON.parse(init.body as string);
    expect(body).toMatchObject({ model: 'deepseek-flash', stream: true, temperature: 0.35 });
    expect(body.messages[0].content.startsWith('你是「汀禾提示词专业重构引擎（Role-Driven AI Prompt Compiler · 深度思辨模式）」。')).toBe(true);
    expect(body.messages[1].content).toContain('【只读硬约束词表（严禁改名、纠错或遗漏）】：\n`src/main.rs`、`404`');
    expect(seen.roles).toEqual([['software_architect', 'Principal Engineer']]);
    expect(result.startsWith('# Role\nFix src/main.rs\n\n# 推进与决策协议')).toBe(true);
    expect(seen.updates.at(-1)).toBe(result);
    expect(seen.audits).toEqual([['404']]);
  });

  it('a 2xx plain JSON answer yields an empty result and no missing tokens', async () => {
    const { params: p, seen } = params({ thinkingMode: 'deep' });
    const fetcher = async () => new Response(JSON.stringify({ choices: [{ message: { content: 'x' } }] }), { status: 200 });
    expect(await generateInBrowser(p, { fetch: fetcher as unknown as typeof fetch })).toBe('');
    expect(seen.audits).toEqual([[]]);
  });

  it.each([
    ['en', 'API Error (500): '],
    ['zh-CN', '接口返回错误 (500)：'],
  ] as const)('a 500 with a 1 MB body gives the capped text (%s)', async (locale, prefix) => {
    const { params: p } = params({ locale });
    const page = '<html>\u0007' + 'x'.repeat(1024 * 1024);
    const fetcher = async () => streamResponse([page.slice(0, 70_000), page.slice(70_000)], { status: 500 }, true);
    const failure = generateInBrowser(p, { fetch: fetcher as unknown as typeof fetch });
    await expect(failure).rejects.toThrow(prefix + '<html>' + 'x'.repeat(294) + '…');
  });

  it('a refused request ends as the browser error message', async () => {
    const { params: p } = params();
    const fetcher = async () => {
      throw new TypeError('Failed to fetch');
    };
    await expect(generateInBrowser(p, { fetch: fetcher as unknown as typeof fetch })).rejects.toThrow('Failed to fetch');
  });
});

describe('error detail', () => {
  it.each([
    ['short bodies stay', 'bad key', 'bad key'],
    ['control characters go', 'a\u0000b\nc\td\u009f', 'abcd'],
    ['300 code points stay whole', '😀'.repeat(300), '😀'.repeat(300)],
    ['301 are cut without splitting a pair', '😀'.repeat(301), '😀'.repeat(300) + '…'],
  ])('%s', (_name, body, detail) => expect(errorDetail(body)).toBe(detail));
});

describe('plain-browser time-outs', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  // A fetch that honours the abort signal and otherwise waits for `respond`.
  function pendingFetch(respond?: () => Response) {
    return ((_url: string, init: RequestInit) =>
      new Promise<Response>((resolve, reject) => {
        init.signal!.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError')));
        if (respond) resolve(respond());
      })) as unknown as typeof fetch;
  }

  it('no reply head in 14 s fails with the time-out text', async () => {
    const { params: p } = params({ locale: 'zh-CN' });
    const failure = generateInBrowser(p, { fetch: pendingFetch() });
    const assertion = expect(failure).rejects.toThrow('模型响应超时（14s），请检查网络或接口配置。');
    await vi.advanceTimersByTimeAsync(13_999);
    await vi.advanceTimersByTimeAsync(1);
    await assertion;
  });

  it('45 s without a chunk aborts and keeps the partial output', async () => {
    const { params: p, seen } = params({ isAutoRole: false });
    const response = (signal: AbortSignal) => {
      let sent = false;
      const body = new ReadableStream<Uint8Array>({
        pull(controller) {
          if (!sent) {
            sent = true;
            controller.enqueue(encoder.encode(event('partial answer text')));
            return;
          }
          return new Promise((_, reject) => signal.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError'))));
        },
      });
      return new Response(body);
    };
    const fetcher = ((_url: string, init: RequestInit) => Promise.resolve(response(init.signal!))) as unknown as typeof fetch;
    const failure = generateInBrowser(p, { fetch: fetcher });
    const assertion = expect(failure).rejects.toThrow('The model stopped answering; the text so far is kept.');
    await vi.advanceTimersByTimeAsync(44_000);
    expect(seen.updates.at(-1)).toBe('partial answer text');
    await vi.advanceTimersByTimeAsync(1_000);
    await assertion;
    expect(seen.audits).toEqual([]);
  });

  it('300 s in all aborts even while chunks keep coming', async () => {
    const { params: p, seen } = params({ isAutoRole: false });
    const fetcher = ((_url: string, init: RequestInit) => {
      const body = new ReadableStream<Uint8Array>({
        async pull(controller) {
          await new Promise((resolve) => setTimeout(resolve, 10_000));
          if (init.signal!.aborted) controller.error(new DOMException('aborted', 'AbortError'));
          else controller.enqueue(encoder.encode(event('tick ')));
        },
      });
      return Promise.resolve(new Response(body));
    }) as unknown as typeof fetch;
    const failure = generateInBrowser(p, { fetch: fetcher });
    const assertion = expect(failure).rejects.toThrow('The model stopped answering');
    await vi.advanceTimersByTimeAsync(310_000);
    await assertion;
    expect(seen.updates.at(-1)!.length).toBeGreaterThan(100);
  });

  it('the caller abort (unmount) ends the request', async () => {
    const { params: p } = params();
    const controller = new AbortController();
    const failure = generateInBrowser(p, { fetch: pendingFetch(), signal: controller.signal });
    const assertion = expect(failure).rejects.toThrow('aborted');
    controller.abort();
    await assertion;
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe('host generation', () => {
  afterEach(() => removeWindow());

  it('events delivered as soon as the command is invoked all arrive, in order, and the listener is released', async () => {
    const host = installFakeHost({ label: 'optimizer' });
    const ipc = (window as unknown as { __PEMO_IPC__: { invoke: (c: string, a?: object) => Promise<unknown> } }).__PEMO_IPC__;
    const invoke = ipc.invoke.bind(ipc);
    ipc.invoke = (command, args) => {
      if (command === 'stream_optimize_prompt') {
        host.deliver('pemo://optimize-stream', { delta: '', done: false, matchedRoleId: 'visual_director', matchedRoleTitle: null });
        host.deliver('pemo://optimize-stream', { delta: '```md\n# Role', done: false, triageIntent: 'draw', triageAmbiguities: null });
        host.deliver('pemo://optimize-stream', { delta: '\nx\n```', done: true });
      }
      return invoke(command, args);
    };
    const { params: p, seen } = params();
    expect(await generateInHost(p)).toBe('# Role\nx');
    expect(seen.roles).toEqual([['visual_director', '']]);
    expect(seen.triage).toEqual([{ triggered: true, intent: 'draw', ambiguities: null }]);
    expect(seen.audits).toEqual([[]]);
    expect(seen.updates).toEqual(['# Role', '# Role\nx']);
    expect(host.listenerCount()).toBe(0);
    const request = host.calls.find((c) => c.command === 'stream_optimize_prompt')!.args.request as Record<string, unknown>;
    expect(Object.keys(request).sort()).toEqual(
      ['apiBaseUrl', 'apiKey', 'candidateRoles', 'isAutoRole', 'modelName', 'rawInput', 'roleId', 'roleSystemSpec', 'roleTitle', 'thinkingMode', 'triageMode', 'uiLocale'].sort(),
    );
    expect(request).toMatchObject({ rawInput: p.rawInput.trim(), apiBaseUrl: 'https://api.deepseek.com', modelName: 'deepseek-flash', apiKey: 'sk-test' });
  });

  it('a rejection is the back end text, and the listener is released', async () => {
    const host = installFakeHost({ label: 'optimizer', answers: { stream_optimize_prompt: { reject: '请先填写 API Key。' } } });
    const { params: p } = params();
    await expect(generateInHost(p)).rejects.toThrow('请先填写 API Key。');
    expect(host.listenerCount()).toBe(0);
  });
});
