// Replaying the commands a page sent over the fake IPC through the real back end (the harness in
// a fresh home folder): each call must be accepted with the keys the page used. A command whose
// handler is not built yet must still read its keys first, so the same call without them is
// refused for the missing key.
import { spawn, type ChildProcessWithoutNullStreams } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import type { FakeIpcCall } from '../../src/testing/fakeIpc';
import { stopHarness } from './harnessProcess';

const NOT_BUILT = 'This feature is not available in this build yet.';

export interface ReplayAnswer {
  result?: unknown;
  rejected?: unknown;
}

export interface CommandReplay {
  replay(call: FakeIpcCall): Promise<ReplayAnswer>;
  // Every call the back end refused, as "command args: reason".
  refusals(calls: readonly FakeIpcCall[]): Promise<string[]>;
  stop(): Promise<void>;
}

export function startCommandReplay(harnessPath: string, folderPrefix: string): CommandReplay {
  const home = mkdtempSync(join(tmpdir(), folderPrefix));
  const harness: ChildProcessWithoutNullStreams = spawn(harnessPath, ['--bridge-port', '0'], {
    env: { ...process.env, HOME: home, XDG_DATA_HOME: join(home, 'data'), XDG_CONFIG_HOME: join(home, 'config') },
  });
  const waiting: Array<(answer: ReplayAnswer) => void> = [];
  createInterface({ input: harness.stdout }).on('line', (text) => {
    const line = JSON.parse(text) as ReplayAnswer & { event?: string };
    if (line.event === undefined) waiting.shift()?.(line);
  });

  const replay = (call: FakeIpcCall) =>
    new Promise<ReplayAnswer>((resolve) => {
      waiting.push(resolve);
      harness.stdin.write(`${JSON.stringify({ invoke: call.command, args: call.args })}\n`);
    });

  return {
    replay,
    async refusals(calls) {
      const refused: string[] = [];
      for (const call of calls) {
        const answer = await replay(call);
        if (!('rejected' in answer)) continue;
        if (answer.rejected === NOT_BUILT && Object.keys(call.args).length > 0) {
          const bare = await replay({ command: call.command, args: {} });
          if (String(bare.rejected).includes('missing required key')) continue;
        }
        refused.push(`${call.command} ${JSON.stringify(call.args)}: ${JSON.stringify(answer.rejected)}`);
      }
      return refused;
    },
    async stop() {
      await stopHarness(harness);
      rmSync(home, { recursive: true, force: true });
    },
  };
}
