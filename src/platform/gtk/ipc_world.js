// Injected by the desktop host into every frame of its own origin, in the host's isolated script
// world: the only code that can post to the host (its message handler exists in this world alone,
// and no page script can run here). In the top frame it carries the page world's calls (document
// events from ipc_page.js) to the host and the replies back. In a sub-frame, whatever its origin, it
// refuses every call and tells the host once. The host fills in the names in capitals.
(() => {
  'use strict';
  const handler = window.webkit.messageHandlers.pemo;
  const requestEvent = __PEMO_REQUEST_EVENT__;
  const replyEvent = __PEMO_REPLY_EVENT__;
  const maxMessage = __PEMO_MAX_MESSAGE__;
  const refusal = (text) => JSON.stringify({ err: text });
  const answer = (id, envelope) =>
    document.dispatchEvent(new CustomEvent(replyEvent, { detail: JSON.stringify({ id, reply: envelope }) }));

  // "<call id> <message>"; anything else is not a call of ours.
  const readRequest = (event) => {
    const text = event.detail;
    if (typeof text !== 'string') return null;
    const space = text.indexOf(' ');
    const id = Number(text.slice(0, space));
    if (space < 1 || !Number.isSafeInteger(id)) return null;
    return { id, size: text.length - space - 1, message: () => text.slice(space + 1) };
  };

  if (window.top !== window) {
    let told = false;
    document.addEventListener(requestEvent, (event) => {
      const request = readRequest(event);
      if (!request) return;
      answer(request.id, refusal(__PEMO_SUBFRAME_REFUSED__));
      if (told) return;
      told = true;
      handler.postMessage(JSON.stringify({ kind: 'subframe' })).catch(() => {});
    });
    return;
  }

  document.addEventListener(requestEvent, (event) => {
    const request = readRequest(event);
    if (!request) return;
    if (request.size > maxMessage) {
      answer(request.id, refusal(__PEMO_TOO_LARGE__));
      return;
    }
    handler.postMessage(request.message()).then(
      (reply) => answer(request.id, reply),
      (error) => answer(request.id, refusal(String(error))),
    );
  });
})();
