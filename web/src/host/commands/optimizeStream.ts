// The back end's streamed optimisation. Pieces of output arrive as "pemo://optimize-stream"
// events while `stream_optimize_prompt` runs, so the listener is registered, and its registration
// awaited, before the command is invoked; it is released however the command settles.
import { invokeOrRejectText } from '../commandPolicies';
import { isDesktopHost, listenEvent, rejectionText } from '../hostBridge';
import type { OptimizeRequest, OptimizeStreamEvent } from '../records';

export const OPTIMIZE_STREAM_EVENT = 'pemo://optimize-stream';

// Host mode only (a plain browser calls the model service itself). Rejects with the back end's
// text, which the panel shows as its error line.
export async function streamOptimizePrompt(
  request: OptimizeRequest,
  onEvent: (event: OptimizeStreamEvent) => void,
): Promise<void> {
  if (!isDesktopHost()) throw new Error('the streamed optimisation runs only inside the desktop program');
  let live = true;
  const unlisten = await listenEvent<OptimizeStreamEvent>(OPTIMIZE_STREAM_EVENT, (event) => {
    if (live) onEvent(event.payload);
  }).catch((reason) => {
    throw new Error(rejectionText(reason));
  });
  try {
    await invokeOrRejectText('stream_optimize_prompt', { request });
  } finally {
    live = false;
    unlisten();
  }
}
