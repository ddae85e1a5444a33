// Injected by the desktop host into the top frame of its own pages before any page script runs:
// the IPC object the pages' framework API wraps. Commands go to the host as one JSON text each and
// answer through the message handler's reply; events arrive through __deliver with their payload as
// JSON text. The window label is set by the host in front of this script.
(() => {
  'use strict';
  if (Object.prototype.hasOwnProperty.call(window, '__PEMO_IPC__')) return;
  const handler = window.webkit.messageHandlers.pemo;
  const post = (message) => handler.postMessage(JSON.stringify(message));
  const listeners = new Map();
  let nextListener = 1;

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
