// The back end's samples as they might arrive (well-formed, odd or broken, in any order) through
// the receiver into the engine with the default profile: nothing throws, and every decision stays
// one the renderer can show.
import { describe, expect, it } from 'vitest';
import { COMPANION_EMOTIONS, WALL_STATES, defaultCompanionProfile } from '../companionData';
import type { CompanionDecision } from './companionTypes';
import { seededRandom } from '../shared/seededRandom';
import { CompanionEngine } from './CompanionEngine';
import { SampleReceiver } from './SampleReceiver';

const ROUNDS = 4000;

function generator(seed: number) {
  const next = seededRandom(seed);
  const pick = <T>(items: readonly T[]) => items[Math.floor(next() * items.length)];
  return { next, pick };
}

function checkDecision(decision: CompanionDecision, speechStarts: number[], now: number) {
  expect(WALL_STATES).toContain(decision.state);
  expect(COMPANION_EMOTIONS).toContain(decision.emotion);
  expect(decision.expression === null || decision.expression === decision.emotion).toBe(true);
  // On the wall there is always a pose and never the off-wall state; off it, never a pose.
  expect(decision.pose === null).toBe(decision.state === 'offWall');
  if (decision.pose !== null) expect(decision.ambient).toBeNull();
  if (decision.nextChangeAtMs !== null) expect(Number.isFinite(decision.nextChangeAtMs)).toBe(true);
  if (decision.speech !== null) {
    expect(decision.speech.text.trim()).not.toBe('');
    expect(decision.speech.durationMs).toBeGreaterThanOrEqual(2000);
    expect(decision.speech.durationMs).toBeLessThanOrEqual(6500);
    speechStarts.push(now);
    const lastMinute = speechStarts.filter((start) => start >= now - 60000);
    expect(lastMinute.length).toBeLessThanOrEqual(defaultCompanionProfile.thresholds.maxSpeechPerMinute);
  }
}

describe('samples from outside', () => {
  it.each([1, 2, 3])('seed %i: the receiver and the engine take anything', (seed) => {
    const { next, pick } = generator(seed);
    const engine = new CompanionEngine(defaultCompanionProfile, next);
    const receiver = new SampleReceiver();
    const speechStarts: number[] = [];
    let wall = 1_800_000_000_000;
    let page = 50_000;
    let seq = 0;
    let lastInput = page;
    for (let round = 0; round < ROUNDS; round += 1) {
      const advance = pick([0, 1, 100, 225, 250, 250, 250, 650, 651, 2000, 2001, 29_999, 30_000]);
      page += advance;
      wall += advance + (next() < 0.01 ? pick([-5000, 1001, 3_600_000]) : 0);
      seq += pick([1, 1, 1, 1, 0, -1, 2]);
      const count = pick([0, 0, 0, 1, 2, 5, 80, -1, 1.5, Number.NaN]);
      if (typeof count === 'number' && count > 0) lastInput = page;
      const sample = {
        seq: next() < 0.02 ? pick([Number.NaN, 2 ** 60, '7', null]) : seq,
        count,
        elapsedMs: pick([advance, advance, 250, 2001, -1, Number.POSITIVE_INFINITY]),
        idleMs: pick([page - lastInput, page - lastInput, 0, 9000, 75_000, 3_000_000, -5]),
        perched: next() < 0.97 ? next() < 0.8 : pick([1, 'yes', undefined]),
        targetChanged: next() < 0.03,
        enabled: next() < 0.99,
      };
      const payload =
        next() < 0.01 ? pick([null, 'focus', 42, { sample: null }]) : { sample, observedAtMs: wall - pick([0, 30, 400, 501, -51]) };
      if (next() < 0.01) {
        receiver.interrupt(wall);
        checkDecision(engine.interrupt(), speechStarts, page);
        continue;
      }
      const { reset, at } = receiver.receive(payload, wall, page);
      if (reset) checkDecision(engine.interrupt(), speechStarts, page);
      if (at !== null) {
        const hour = pick([0, 3, 12, 22, 23, -1, 24, Number.NaN]);
        const locale = pick(['zh-CN', 'en'] as const);
        checkDecision(engine.step((payload as { sample: never }).sample, at, hour, locale), speechStarts, page);
      }
      if (next() < 0.1) checkDecision(engine.viewAt(page + pick([0, 500, 5000])), speechStarts, page);
      if (next() < 0.005) checkDecision(engine.replaceConfig(defaultCompanionProfile), speechStarts, page);
    }
  });
});
