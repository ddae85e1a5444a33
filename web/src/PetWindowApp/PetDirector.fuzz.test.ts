// The pet page's handlers against a bounded stream of seeded random payloads, as a faulty or
// future back end might send them, mixed with well-formed ones: none throws, and what the page
// would hand the renderer stays something it can show.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MOTION_STATES } from '../PemoCharacter';
import { PetDirector } from './PetDirector';
import { initialPetView, type PetView } from './petView';
import { seededRandom } from '../shared/seededRandom';

const ROUNDS = 3000;
const FIELDS = ['phase', 'vx', 'railSliding', 'dir', 'gx', 'gy', 'zone', 'comboTriggered', 'bubbleText', 'state', 'observedAtMs', 'idleSecs',
  'clipboardJustCopied', 'status', 'agent', 'message', 'canUndo', 'canTriggerCast', 'canConfirmConsent', 'seq', 'hand', '__proto__'];
const WORDS = ['', 'started', 'moving', 'landed', 'walking', 'stopped', 'edge_peek', 'head', 'cheek', 'tail', 'idle', 'typing', 'peeking', 'sleepy',
  'casting', 'success_undoable', 'suggest_ready', 'failed_recover', 'thinking', 'waiting', 'done', 'error', 'constructor', '汀禾', '<b>x</b>'];

function generator(seed: number) {
  const next = seededRandom(seed);
  const pick = <T>(items: readonly T[]) => items[Math.floor(next() * items.length)];
  const scalar = (): unknown =>
    pick([() => pick(WORDS), () => pick([0, -1, 1, 0.5, NaN, Infinity, -Infinity, 1e308, Date.now(), Date.now() - 600]), () => pick([true, false, null, undefined])])();
  const value = (): unknown => {
    const roll = next();
    if (roll < 0.2) return scalar();
    if (roll < 0.25) return [scalar(), scalar()];
    return Object.fromEntries(Array.from({ length: Math.floor(next() * 8) }, () => [pick(FIELDS), scalar()]));
  };
  return { next, pick, value };
}

let view: PetView;
let director: PetDirector;

beforeEach(() => {
  vi.useFakeTimers({ now: new Date('2026-03-02T09:00:00Z') });
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  view = initialPetView('en');
  director = new PetDirector(view, { host: false, publish: (v) => (view = v), companion: () => ({ interrupt() {} }), isFresh: (at, now) => now - at >= -50 && now - at <= 500 });
  director.start();
});

afterEach(() => {
  director.stop();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('the pet page under random payloads', () => {
  it('never throws and keeps a view the renderer can show', () => {
    const random = generator(20261217);
    const handlers = Object.values(director.hostHandlers) as Array<(payload: unknown) => void>;
    const bus = ['LOCALE_CHANGED', 'OPTIMIZER_ROLE_CHANGED', 'OPTIMIZER_CLOSED', 'OPTIMIZER_THINKING_START', 'OPTIMIZER_DONE', 'OPTIMIZER_COPIED', 'COMPANION_GREET_FLASH'];
    for (let round = 0; round < ROUNDS; round++) {
      const roll = random.next();
      if (roll < 0.75) random.pick(handlers)(random.value());
      else if (roll < 0.85) director.onBusMessage({ ...(random.value() as object), type: random.pick(bus) } as never);
      else if (roll < 0.9) director.stageActivate({ x: random.next() * 200, y: random.next() * 240, altKey: random.next() < 0.5 }, random.next() < 0.5 ? 'free_desktop' : 'wall_perched');
      else if (roll < 0.95) director.onCompanionInterrupt(String(random.pick(WORDS)));
      else vi.advanceTimersByTime(Math.floor(random.next() * 60_000));
      expect(MOTION_STATES).toContain(view.motion);
      expect(view.pageBubble === null || typeof view.pageBubble === 'string').toBe(true);
      expect([1, -1]).toContain(view.facingDir);
      expect(Number.isFinite(view.dragVx)).toBe(true);
      expect(view.gazeOffset === null || (Number.isFinite(view.gazeOffset.x) && Number.isFinite(view.gazeOffset.y))).toBe(true);
      expect(['zh-CN', 'en']).toContain(view.locale);
    }
  });
});
