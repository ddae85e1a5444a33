import { describe, expect, it } from 'vitest';
import { GripDrag, type GripDragStart } from './gripDrag';
import type { GripRequest } from './gripGeometry';

// A back end whose answers the test releases one at a time.
function deferredBackEnd() {
  const sent: GripRequest[] = [];
  const waiting: Array<() => void> = [];
  return {
    sent,
    send: (request: GripRequest) => {
      sent.push(request);
      return new Promise<void>((resolve) => waiting.push(resolve));
    },
    answer: async () => {
      await flush();
      waiting.shift()?.();
      await flush();
    },
    inFlight: () => waiting.length,
  };
}

const flush = () => new Promise((done) => setTimeout(done, 0));

function drag(send: GripDragStart['send'], overrides: Partial<GripDragStart> = {}) {
  return new GripDrag({
    direction: 'SouthEast',
    pointerId: 7,
    screenX: 100,
    screenY: 100,
    width: 412,
    height: 480,
    scale: 1,
    position: Promise.resolve({ x: 50, y: 60 }),
    send,
    ...overrides,
  });
}

const move = (screenX: number, screenY: number, type = 'pointermove', pointerId = 7) => ({ type, pointerId, screenX, screenY });

describe('GripDrag', () => {
  it('sends one request at a time; ten moves during a call become one request with the newest movement', async () => {
    const backEnd = deferredBackEnd();
    const grip = drag(backEnd.send);
    grip.handle(move(110, 120));
    await flush();
    expect(backEnd.sent).toEqual([{ x: 50, y: 60, width: 422, height: 500, finished: false }]);
    for (let i = 1; i <= 10; i++) grip.handle(move(110 + i, 120 + i));
    await flush();
    expect(backEnd.sent).toHaveLength(1);
    await backEnd.answer();
    expect(backEnd.sent).toHaveLength(2);
    expect(backEnd.sent[1]).toEqual({ x: 50, y: 60, width: 432, height: 510, finished: false });
    expect(grip.handle(move(130, 130, 'pointerup'))).toBe(true);
    await backEnd.answer();
    expect(backEnd.sent.at(-1)).toEqual({ x: 50, y: 60, width: 442, height: 510, finished: true });
    await backEnd.answer();
    expect(backEnd.inFlight()).toBe(0);
  });

  it('a press released without movement sends nothing', async () => {
    const backEnd = deferredBackEnd();
    const grip = drag(backEnd.send);
    grip.handle(move(100, 100));
    expect(grip.handle(move(100, 100, 'pointerup'))).toBe(true);
    await flush();
    expect(backEnd.sent).toEqual([]);
  });

  it.each(['lostpointercapture', 'pointercancel'])('%s ends the drag with the last movement seen, finished', async (type) => {
    const backEnd = deferredBackEnd();
    const grip = drag(backEnd.send);
    grip.handle(move(90, 100));
    await backEnd.answer();
    // These events carry no trustworthy coordinates: the movement stays the last one seen.
    expect(grip.handle(move(0, 0, type))).toBe(true);
    await flush();
    expect(backEnd.sent.map((r) => [r.width, r.finished])).toEqual([
      [402, false],
      [402, true],
    ]);
  });

  it('ignores other pointers', async () => {
    const backEnd = deferredBackEnd();
    const grip = drag(backEnd.send);
    expect(grip.handle(move(300, 300, 'pointerup', 8))).toBe(false);
    await flush();
    expect(backEnd.sent).toEqual([]);
  });

  it('sends nothing when the window position could not be read', async () => {
    const backEnd = deferredBackEnd();
    const grip = drag(backEnd.send, { position: Promise.resolve(null) });
    grip.handle(move(150, 150));
    grip.handle(move(160, 160, 'pointerup'));
    await grip.settled();
    await flush();
    expect(backEnd.sent).toEqual([]);
  });

  it('a failed request does not stop the next one', async () => {
    const sent: GripRequest[] = [];
    const grip = drag((request) => {
      sent.push(request);
      return Promise.reject(new Error('refused'));
    });
    grip.handle(move(101, 100));
    await grip.settled();
    grip.handle(move(102, 100, 'pointerup'));
    await grip.settled();
    expect(sent.map((r) => [r.width, r.finished])).toEqual([
      [413, false],
      [414, true],
    ]);
  });
});
