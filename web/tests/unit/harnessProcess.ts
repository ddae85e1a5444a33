// The harness started by page-module integration tests: asked to quit, then ended by its id if it
// has not exited within 3 s.
import type { ChildProcessWithoutNullStreams } from 'node:child_process';

export function stopHarness(harness: ChildProcessWithoutNullStreams): Promise<void> {
  harness.stdin.write(`${JSON.stringify({ quit: true })}\n`);
  return new Promise((resolve) => {
    const timer = setTimeout(() => {
      harness.kill();
      resolve();
    }, 3000);
    harness.once('exit', () => {
      clearTimeout(timer);
      resolve();
    });
  });
}
