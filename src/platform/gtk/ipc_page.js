// Injected by the desktop host into the top frame of its own pages, in the page's world, before any
// page script runs: the IPC object the pages' framework API wraps. It holds no channel to the host
// of its own. Each call goes, as one JSON text, to the host's bridge script in its isolated world of
// this same frame (a document event), which alone can post to the host, and its answer comes back
// the same way. Events arrive through __deliver with their payload as JSON text. The host fills in
// the names in capitals.
(() => {
  'use strict';
  if (Object.prototype.hasOwnProperty.call(window, '__PEMO_IPC__')) return;
  const requestEvent = __PEMO_REQUEST_EVENT__;
  const replyEvent = __PEMO_REPLY_EVENT__;
  const maxMessage = __PEMO_MAX_MESSAGE__;
  const tooLarge = __PEMO_TOO_LARGE__;
  const pending = new Map();
  const listeners = new Map();
  let nextCall = 1;
  let nextListener = 1;

  document.addEventListener(replyEvent, (event) => {
    let answer;
    try {
      answer = JSON.parse(event.detail);
    } catch (error) {
      return;
    }
    const settle = pending.get(answer.id);
    if (!settle) return;
    pending.delete(answer.id);
    settle(answer.reply);
  });

  // Sends one message; resolves with the host's reply envelope (JSON text).
  const post = (message) =>
    new Promise((resolve, reject) => {
      const text = JSON.stringify(message);
      if (text.length > maxMessage) {
        reject(tooLarge);
        return;
      }
      const id = nextCall++;
      pending.set(id, resolve);
      document.dispatchEvent(new CustomEvent(requestEvent, { detail: `${id} ${text}` }));
    });

  const ipc = {
    label: __PEMO_WINDOW_LABEL__,
    invoke(command, args) {
      let text;
      try {
        text = JSON.stringify(args === undefined ? {} : args);
      } catch (error) {
        return Promise.reject(String(error));
      }
      return post({ kind: 'invoke', command: String(command), args: text }).then((reply) => {
        const answer = JSON.parse(reply);
        if (Object.prototype.hasOwnProperty.call(answer, 'ok')) return answer.ok;
        throw answer.err;
      });
    },
    listen(event, handlerFn) {
      const id = nextListener++;
      listeners.set(id, { event: String(event), handler: handlerFn });
      return id;
    },
    unlisten(id) {
      listeners.delete(id);
    },
    ready() {
      return post({ kind: 'ready' });
    },
    // The page shows a new frame: the host shows the window from its page's first frame on and,
    // without a compositing manager, cuts the window to the page's pixels again.
    frameShown() {
      post({ kind: 'frame' }).catch(() => {});
    },
    __deliver(event, payloadText) {
      let payload;
      try {
        payload = JSON.parse(payloadText);
      } catch (error) {
        return;
      }
      for (const [id, entry] of Array.from(listeners)) {
        if (entry.event !== event || !listeners.has(id)) continue;
        try {
          entry.handler({ event, id, payload });
        } catch (error) {
          console.error(error);
        }
      }
    },
  };
  Object.defineProperty(window, '__PEMO_IPC__', { value: Object.freeze(ipc), writable: false, configurable: false });
})();
