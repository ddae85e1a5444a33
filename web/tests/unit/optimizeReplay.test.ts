// The panel's generation in the desktop program, end to end: the page module builds its
// OptimizeRequest as in the window, the request is handed to the real back end (the harness) in
// place of the host, the back end calls a loopback model service started here, and its streamed
// events come back to the page module as the host would deliver them. Needs PEMO_HARNESS (the
// harness executable); ctest provides it, a plain `vitest run` skips it.
import { spawn, type ChildProcessWithoutNullStreams } from 'node:child_process';
import { createServer, type Server } from 'node:http';
import { createInterface } from 'node:readline';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { generateInHost, type GenerationParams } from '../../src/PromptOptimizerPanel/generation';
import { DEFAULT_MODEL_SETTINGS } from '../../src/shared/modelSettings';
import { installFakeHost, removeWindow, type FakeHost } from '../../src/testing/fakeHost';
import { findExpertRole, listExpertRoles } from '../../src/catalogues';
import { stopHarness } from './harnessProcess';

const harnessPath = process.env.PEMO_HARNESS;

const ANSWER = ['@role:software_architect|Mock Architect\n', '# 角色设定\n你是资深工程师。\n', '# 核心任务\n修复 src/main.rs 的接口。'];
const sse = (content: string) => `data: ${JSON.stringify({ choices: [{ delta: { content } }] })}\n\n`;

interface SeenRequest {
  path: string;
  authorization: string | undefined;
  body: { model?: string; stream?: boolean; messages?: Array<{ role: string; content: string }> };
}

function startModelService(seen: SeenRequest[]): Promise<{ server: Server; base: string }> {
  const server = createServer((req, res) => {
    let body = '';
    req.on('data', (part) => (body += part));
    req.on('end', async () => {
      seen.push({ path: req.url ?? '', authorization: req.headers.authorization, body: JSON.parse(body || '{}') });
      res.writeHead(200, { 'Content-Type': 'text/event-stream' });
      for (const piece of ANSWER) {
        res.write(sse(piece));
        await new Promise((next) => setTimeout(next, 20));
      }
      res.end('data: [DONE]\n\n');
    });
  });
  return new Promise((ready) =>
    server.listen(0, '127.0.0.1', () => ready({ server, base: `http://127.0.0.1:${(server.address() as { port: number }).port}/v1` })),
  );
}

describe.skipIf(!harnessPath)('a recorded optimisation request replayed through the back end', () => {
  let harness: ChildProcessWithoutNullStreams;
  let service: { server: Server; base: string };
  let host: FakeHost | null = null;
  let running: { resolve: (value: unknown) => void; reject: (reason: unknown) => void } | null = null;
  const seen: SeenRequest[] = [];

  // The host's part: back-end events reach the page's listeners, the command's answer settles the
  // page's invoke.
  const onHarnessLine = (line: Record<string, unknown>) => {
    if (line.event === 'pemo://optimize-stream') host?.deliver('pemo://optimize-stream', line.payload);
    else if (running && 'result' in line) running.resolve(line.result);
    else if (running && 'rejected' in line) running.reject(line.rejected);
  };

  beforeAll(async () => {
    service = await startModelService(seen);
    harness = spawn(harnessPath!, ['--bridge-port', '0']);
    createInterface({ input: harness.stdout }).on('line', (text) => onHarnessLine(JSON.parse(text)));
  });

  afterAll(async () => {
    removeWindow();
    service?.server.close();
    if (harness) await stopHarness(harness);
  });

  // The page's invoke of the stream command goes to the back end; every other command is the fake's.
  function bridgeStreamCommandToHarness(): FakeHost {
    host = installFakeHost({ label: 'optimizer' });
    const ipc = (globalThis as unknown as { window: { __PEMO_IPC__: { invoke: (c: string, a?: Record<string, unknown>) => Promise<unknown> } } }).window.__PEMO_IPC__;
    const fakeInvoke = ipc.invoke.bind(ipc);
    const calls = host.calls;
    ipc.invoke = (command, args = {}) => {
      if (command !== 'stream_optimize_prompt') return fakeInvoke(command, args);
      calls.push({ command, args: JSON.parse(JSON.stringify(args)) });
      return new Promise((resolve, reject) => {
        running = { resolve, reject };
        harness.stdin.write(`${JSON.stringify({ invoke: command, args })}\n`);
      });
    };
    return host;
  }

  it('is accepted, streams, and the page shows what the model said', async () => {
    const bridged = bridgeStreamCommandToHarness();
    const roles = listExpertRoles([]);
    const role = findExpertRole('general_structurer', []);
    const shown: string[] = [];
    const matched: string[] = [];
    let missing: string[] | null = null;
    const params: GenerationParams = {
      rawInput: '  帮我修复 src/main.rs 里返回 404 的接口问题，并补上回归测试用例  ',
      isAutoRole: true,
      thinkingMode: 'direct',
      triageMode: 'auto',
      role,
      allRoles: roles,
      locale: 'zh-CN',
      settings: { ...DEFAULT_MODEL_SETTINGS, providerMode: 'custom', customBaseUrl: service.base, customModelName: 'mock-model', customApiKey: 'sk-replay' },
      onUpdate: (text) => shown.push(text),
      onRoleMatched: (id) => matched.push(id),
      onTriageResolved: () => undefined,
      onFidelityAudit: (tokens) => (missing = tokens),
    };
    const result = await generateInHost(params);

    const recorded = bridged.calls.find((c) => c.command === 'stream_optimize_prompt')!.args.request as Record<string, unknown>;
    expect(Object.keys(recorded).sort()).toEqual(
      ['apiBaseUrl', 'apiKey', 'candidateRoles', 'isAutoRole', 'modelName', 'rawInput', 'roleId', 'roleSystemSpec', 'roleTitle', 'thinkingMode', 'triageMode', 'uiLocale'].sort(),
    );
    expect(seen).toHaveLength(1);
    expect(seen[0].path).toBe('/v1/chat/completions');
    expect(seen[0].authorization).toBe('Bearer sk-replay');
    expect(seen[0].body.model).toBe('mock-model');
    expect(seen[0].body.stream).toBe(true);
    expect(seen[0].body.messages?.at(-1)?.content).toContain('src/main.rs');

    expect(matched).toEqual(['software_architect']);
    expect(result).toBe('# 角色设定\n你是资深工程师。\n# 核心任务\n修复 src/main.rs 的接口。');
    expect(shown.at(-1)).toBe(result);
    expect(missing).toEqual(['404']);
  });
});
