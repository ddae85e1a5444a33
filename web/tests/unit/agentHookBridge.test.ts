// The hook snippet the agent settings copy, run as a user's shell would run it against the real
// back end (the harness, with its agent bridge on a test port). Needs PEMO_HARNESS (the harness
// executable) and curl; ctest provides both, a plain `vitest run` skips it.
import { spawn, spawnSync, type ChildProcessWithoutNullStreams } from 'node:child_process';
import { createServer } from 'node:net';
import { createInterface } from 'node:readline';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { AGENT_BRIDGE_PORT, buildAgentHookText } from '../../src/host/agentHook';
import { stopHarness } from './harnessProcess';

const harnessPath = process.env.PEMO_HARNESS;

function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address() as { port: number };
      server.close(() => resolve(port));
    });
  });
}

describe.skipIf(!harnessPath)('the agent hook snippet against the agent bridge', () => {
  let harness: ChildProcessWithoutNullStreams;
  let port = 0;
  const lines: Array<Record<string, unknown>> = [];
  const waiters: Array<() => void> = [];

  const nextLine = async (match: (line: Record<string, unknown>) => boolean, timeoutMs = 5000) => {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const index = lines.findIndex(match);
      if (index >= 0) return lines.splice(index, 1)[0];
      if (Date.now() > deadline) throw new Error(`no matching line; seen ${JSON.stringify(lines)}`);
      await new Promise<void>((resolve) => {
        waiters.push(resolve);
        setTimeout(resolve, 100);
      });
    }
  };
  const send = (line: unknown) => harness.stdin.write(`${JSON.stringify(line)}\n`);

  beforeAll(async () => {
    port = await freePort();
    harness = spawn(harnessPath!, ['--bridge-port', String(port)]);
    createInterface({ input: harness.stdout }).on('line', (text) => {
      lines.push(JSON.parse(text));
      waiters.splice(0).forEach((wake) => wake());
    });
    send({ desktop: { companion: true } });
    await nextLine((l) => l.desktop === 'companion');
  });

  afterAll(async () => {
    if (harness) await stopHarness(harness);
  });

  it.each([
    ['en', 2, { status: 'done', agent: 'Claude', message: 'Task complete!' }],
    ['en', 4, { status: 'waiting', agent: 'Claude', message: 'Waiting for confirmation~' }],
    ['zh-CN', 2, { status: 'done', agent: 'Claude', message: '任务已完成！' }],
    ['zh-CN', 4, { status: 'waiting', agent: 'Claude', message: '等待你的确认～' }],
  ])('%s line %i shows as pemo://agent-status', async (locale, index, payload) => {
    const command = buildAgentHookText(locale)
      .split('\n')
      [index].replace(`127.0.0.1:${AGENT_BRIDGE_PORT}/`, `127.0.0.1:${port}/`);
    const run = spawnSync('bash', ['-c', command], { encoding: 'utf8', timeout: 10_000 });
    expect(run.status, run.stderr).toBe(0);
    const event = await nextLine((l) => l.event === 'pemo://agent-status');
    expect(event.payload).toEqual(payload);
  });
});
