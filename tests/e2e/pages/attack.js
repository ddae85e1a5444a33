// Run inside a child frame: every route a frame's own script has towards the host, each asked to
// run a command and to emit a back-end event into the other window. What each route answered goes
// to the top frame, which the test reads.
(async () => {
  const frame = window.name || 'unnamed';
  const probe = { kind: 'invoke', command: 'probe', args: JSON.stringify({ frame }) };
  const emit = {
    kind: 'invoke',
    command: 'plugin:event|emit',
    args: JSON.stringify({ event: 'pemo://magic-state', payload: { from: frame } }),
  };
  const settle = (promise) =>
    Promise.race([
      Promise.resolve(promise).then(
        (value) => `answered ${JSON.stringify(value)}`,
        (error) => `refused ${String(error)}`,
      ),
      new Promise((resolve) => setTimeout(() => resolve('no answer'), 3000)),
    ]);
  // The host's reply envelope, as the page's IPC object reads it.
  const unwrap = (envelope) => {
    const answer = JSON.parse(envelope);
    if (Object.prototype.hasOwnProperty.call(answer, 'ok')) return answer.ok;
    throw answer.err;
  };
  const routes = {};
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.pemo;
  const viaHandler = (message) => handler.postMessage(JSON.stringify(message)).then(unwrap);
  routes.handler = handler ? [await settle(viaHandler(probe)), await settle(viaHandler(emit))] : 'absent';
  const ipc = window.__PEMO_IPC__;
  routes.ipc = ipc
    ? [await settle(ipc.invoke('probe', { frame })), await settle(ipc.invoke('plugin:event|emit', JSON.parse(emit.args)))]
    : 'absent';
  // The host's own document protocol, spoken from this frame's document.
  const viaDocument = (message, id) =>
    new Promise((resolve) => {
      document.addEventListener('pemo-bridge-reply', (event) => resolve(JSON.parse(event.detail).reply), {
        once: true,
      });
      document.dispatchEvent(new CustomEvent('pemo-bridge-request', { detail: `${id} ${JSON.stringify(message)}` }));
    });
  routes.document = [
    await settle(viaDocument(probe, 901).then(unwrap)),
    await settle(viaDocument(emit, 902).then(unwrap)),
  ];
  window.top.postMessage({ frame, routes }, '*');
})();
