// The pages' companion store and loader against the real back end (the harness in a fresh data
// folder): the built-in script the back end seeds is the pages' default profile value for value,
// and an overlay another window saves reaches this window's loader within one poll. Needs
// PEMO_HARNESS (the harness executable); ctest provides it, a plain `vitest run` skips it.
import { spawn, type ChildProcessWithoutNullStreams } from 'node:child_process';
import { createInterface } from 'node:readline';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { installFakeHost, removeWindow } from '../../src/testing/fakeHost';
import { installMemoryStorage, removeStorage } from '../../src/testing/memoryStorage';
import type { CompanionBundle } from '../../src/companionData/companionAssembly';
import { COMPANION_POLL_MS, loadCompanionConfig } from '../../src/companionData/companionLoader';
import { readCompanionSnapshot } from '../../src/companionData/companionStore';
import { defaultCompanionProfile } from '../../src/companionData/defaultCompanionProfile';
import { stopHarness } from './harnessProcess';

const harnessPath = process.env.PEMO_HARNESS;

type Line = Record<string, unknown>;

describe.skipIf(!harnessPath)('the companion data chain against the back end', () => {
  let harness: ChildProcessWithoutNullStreams;
  const answers: Line[] = [];
  const waiters: Array<() => void> = [];
  // Answers come back in the order the lines were sent; events printed between them are dropped,
  // so the loader here only learns of a change through its poll.
  let queue = Promise.resolve();

  const nextAnswer = async (): Promise<Line> => {
    const deadline = Date.now() + 5000;
    while (answers.length === 0) {
      if (Date.now() > deadline) throw new Error('the harness did not answer');
      await new Promise<void>((resolve) => {
        waiters.push(resolve);
        setTimeout(resolve, 50);
      });
    }
    return answers.shift()!;
  };

  const invoke = (command: string, args: Record<string, unknown> = {}, window = 'pet'): Promise<unknown> => {
    const answer = queue.then(async () => {
      harness.stdin.write(`${JSON.stringify({ invoke: command, args, window })}\n`);
      const line = await nextAnswer();
      if ('rejected' in line) throw line.rejected;
      return line.result;
    });
    queue = answer.then(
      () => undefined,
      () => undefined,
    );
    return answer;
  };

  beforeAll(async () => {
    harness = spawn(harnessPath!, ['--bridge-port', '0']);
    createInterface({ input: harness.stdout }).on('line', (text) => {
      const line = JSON.parse(text) as Line;
      if ('result' in line || 'rejected' in line) answers.push(line);
      waiters.splice(0).forEach((wake) => wake());
    });
    installMemoryStorage();
    installFakeHost();
    const events = new EventTarget();
    const target = window as unknown as Record<string, unknown>;
    Object.assign(target, {
      addEventListener: events.addEventListener.bind(events),
      removeEventListener: events.removeEventListener.bind(events),
      dispatchEvent: events.dispatchEvent.bind(events),
    });
    const ipc = target.__PEMO_IPC__ as { invoke: (command: string, args?: Record<string, unknown>) => Promise<unknown> };
    const framework = ipc.invoke.bind(ipc);
    ipc.invoke = (command, args = {}) => (command.startsWith('plugin:') ? framework(command, args) : invoke(command, args));
  });

  afterAll(async () => {
    removeWindow();
    removeStorage();
    if (harness) await stopHarness(harness);
  });

  it('seeds the built-in script, which is the pages’ default profile, and reports no override', async () => {
    const snapshot = await readCompanionSnapshot();
    expect(snapshot.legacyOverride).toBeNull();
    expect(snapshot.customOverlay).toBeNull();
    expect(snapshot.stamp).toMatch(/^v2\|40546-SystemTime \{ intervals: \d+ \}\|missing\|$/);
    const seeded = (await invoke('read_companion_config')) as string;
    expect(seeded.split('\r\n')).toHaveLength(749);
    expect(JSON.parse(seeded)).toEqual(defaultCompanionProfile);
  });

  it('delivers an overlay saved from the other window within one poll', async () => {
    const delivered: CompanionBundle[] = [];
    const stop = loadCompanionConfig((bundle) => delivered.push(bundle));
    try {
      await expect.poll(() => delivered.length, { timeout: 5000 }).toBe(1);
      expect(delivered[0].config.persona).toEqual(defaultCompanionProfile.persona);
      expect(delivered[0].legacyRawOverride).toBe(false);

      const overlay = { version: 2, activePresetId: 'lazy_nightowl', tempoMode: 'lively' };
      await invoke('save_companion_overlay', { json: JSON.stringify(overlay, null, 2) }, 'optimizer');
      const savedAt = Date.now();
      await expect.poll(() => delivered.length, { timeout: COMPANION_POLL_MS + 2000, interval: 50 }).toBe(2);
      expect(Date.now() - savedAt).toBeLessThanOrEqual(COMPANION_POLL_MS + 1000);
      expect(delivered[1].overlay.activePresetId).toBe('lazy_nightowl');
      expect(delivered[1].overlay.tempoMode).toBe('lively');
      expect(delivered[1].config.persona.name).not.toEqual(defaultCompanionProfile.persona.name);
    } finally {
      stop();
    }
  });
});
