import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { installFakeHost, removeWindow } from '../testing/fakeHost';
import { UiDictionary } from '../i18n';
import { connectionResultIn, testConnectionInBrowser, testModelConnection } from './connectionTest';
import { DEFAULT_MODEL_SETTINGS, type ModelSettings } from '../shared/modelSettings';

const custom: ModelSettings = { ...DEFAULT_MODEL_SETTINGS, providerMode: 'custom', customBaseUrl: 'https://api.example.com/v1/', customModelName: 'm-1', customApiKey: 'sk-c' };
const builtIn: ModelSettings = { ...DEFAULT_MODEL_SETTINGS, deepseekApiKey: 'sk-d' };

beforeAll(async () => {
  await import('../host/core');
});

afterEach(() => {
  removeWindow();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

// A clock that answers `start` first and `start + elapsed` after, as the response head arrives.
function clock(start: number, elapsed: number) {
  let calls = 0;
  return () => (calls++ === 0 ? start : start + elapsed);
}

describe('connection test in a plain browser', () => {
  it.each([
    ['2xx in Chinese', new Response('{"choices":[]}', { status: 200 }), 'zh-CN', { ok: true, latencyMs: 123, message: '连接正常（123 ms）' }],
    ['2xx in English', new Response(null, { status: 204 }), 'en', { ok: true, latencyMs: 123, message: 'Connected (123 ms)' }],
    ['401: status and the first 140 characters', new Response('k'.repeat(300), { status: 401 }), 'en', { ok: false, latencyMs: 0, message: `HTTP 401: ${'k'.repeat(140)}` }],
    ['500 with an empty body', new Response('', { status: 500 }), 'zh-CN', { ok: false, latencyMs: 0, message: 'HTTP 500: ' }],
  ] as const)('%s', async (_name, response, locale, result) => {
    const fetcher = vi.fn(async () => response);
    vi.stubGlobal('fetch', fetcher);
    vi.spyOn(performance, 'now').mockImplementation(clock(1000, 123.9));
    expect(await testModelConnection(custom, locale)).toEqual(result);
    const [url, init] = fetcher.mock.calls[0] as unknown as [string, RequestInit];
    expect(url).toBe('https://api.example.com/v1/chat/completions');
    expect(init.method).toBe('POST');
    expect(init.headers).toEqual({ 'Content-Type': 'application/json', Authorization: 'Bearer sk-c' });
    expect(JSON.parse(init.body as string)).toEqual({ model: 'm-1', stream: false, max_tokens: 4, messages: [{ role: 'user', content: 'ping' }] });
    vi.restoreAllMocks();
  });

  it('a network failure gives the browser\'s own message', async () => {
    vi.stubGlobal('fetch', async () => {
      throw new TypeError('Failed to fetch');
    });
    expect(await testModelConnection(builtIn, 'en')).toEqual({ ok: false, latencyMs: 0, message: 'Failed to fetch' });
  });

  it('a silent service is aborted after 8 s and no timer is left behind', async () => {
    vi.useFakeTimers();
    const fetcher = (_url: string | URL | Request, init?: RequestInit) =>
      new Promise<Response>((_resolve, reject) => init!.signal!.addEventListener('abort', () => reject(new DOMException('signal is aborted without reason', 'AbortError'))));
    const answer = testConnectionInBrowser(builtIn, 'en', fetcher as typeof fetch);
    const failed = expect(answer).rejects.toThrow('aborted');
    await vi.advanceTimersByTimeAsync(7999);
    expect(vi.getTimerCount()).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    await failed;
    expect(vi.getTimerCount()).toBe(0);
  });

  it('the timer is cleared after an answer too', async () => {
    vi.useFakeTimers();
    await testConnectionInBrowser(builtIn, 'en', (async () => new Response('', { status: 200 })) as typeof fetch);
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe('connection test with incomplete settings', () => {
  it.each([
    ['built-in without a key', DEFAULT_MODEL_SETTINGS, 'zh-CN', UiDictionary['zh-CN'].missingDeepseekKeyHint],
    ['custom without a model', { ...custom, customModelName: ' ' }, 'en', UiDictionary.en.missingCustomFieldsHint],
    ['custom without a key', { ...custom, customApiKey: '' }, 'zh-CN', UiDictionary['zh-CN'].missingCustomFieldsHint],
  ] as const)('%s: answered without a request', async (_name, settings, locale, message) => {
    const fetcher = vi.fn();
    vi.stubGlobal('fetch', fetcher);
    const host = installFakeHost();
    expect(await testModelConnection(settings, locale)).toEqual({ ok: false, latencyMs: 0, message });
    expect(fetcher).not.toHaveBeenCalled();
    expect(host.calls).toHaveLength(0);
  });
});

describe('connection test in the desktop program', () => {
  it('asks the back end with the resolved settings and shows its answer', async () => {
    const answer = { ok: true, latencyMs: 87, message: '连接正常（87 ms）' };
    const host = installFakeHost({ answers: { test_llm_connection: { resolve: answer } } });
    expect(await testModelConnection(builtIn, 'zh-CN')).toEqual(answer);
    expect(host.calls).toEqual([
      { command: 'test_llm_connection', args: { req: { apiBaseUrl: 'https://api.deepseek.com', apiKey: 'sk-d', modelName: 'deepseek-flash', uiLocale: 'zh-CN' } } },
    ]);
  });

  it.each([
    ['the back end text', 'API Key 无效或已过期（401）', 'API Key 无效或已过期（401）'],
    ['a refused command', null, 'Command test_llm_connection not allowed by ACL'],
  ])('a rejection shows %s as a failed result', async (_name, rejection, message) => {
    if (rejection === null) installFakeHost({ refuse: 'test_llm_connection' });
    else installFakeHost({ answers: { test_llm_connection: { reject: rejection } } });
    expect(await testModelConnection(custom, 'en')).toEqual({ ok: false, latencyMs: 0, message });
  });
});

describe('a kept result in the language shown now', () => {
  const zh = UiDictionary['zh-CN'];
  const en = UiDictionary.en;
  it.each([
    ['a success, Chinese to English', { ok: true, latencyMs: 10, message: '连接正常（10 ms）' }, 'en', 'Connected (10 ms)'],
    ['a success, English to Chinese', { ok: true, latencyMs: 0, message: 'Connected (0 ms)' }, 'zh-CN', '连接正常（0 ms）'],
    ['a success in its own language', { ok: true, latencyMs: 87, message: '连接正常（87 ms）' }, 'zh-CN', '连接正常（87 ms）'],
    ['the missing-key hint', { ok: false, latencyMs: 0, message: zh.missingDeepseekKeyHint }, 'en', en.missingDeepseekKeyHint],
    ['the missing-fields hint', { ok: false, latencyMs: 0, message: en.missingCustomFieldsHint }, 'zh-CN', zh.missingCustomFieldsHint],
    ['a service\'s own failure, as it came', { ok: false, latencyMs: 0, message: 'HTTP 401: {"error":"bad key"}' }, 'en', 'HTTP 401: {"error":"bad key"}'],
    ['the back end\'s failure, as it came', { ok: false, latencyMs: 0, message: '连接超时（8s），请检查网络或接口地址。' }, 'en', '连接超时（8s），请检查网络或接口地址。'],
  ] as const)('%s', (_name, result, locale, message) => {
    const kept = { ...result };
    expect(connectionResultIn(kept, locale)).toEqual({ ok: result.ok, latencyMs: result.latencyMs, message });
    expect(kept).toEqual(result);
  });
});
