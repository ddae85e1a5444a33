import { describe, expect, it } from 'vitest';
import type { CompanionDecision } from './companionTypes';
import { INITIAL_COMPANION_VIEW, nextBubble, nextCompanionView } from './companionView';

const perched: CompanionDecision = {
  state: 'ack',
  emotion: 'curious',
  expression: 'curious',
  speech: null,
  clearSpeech: false,
  nextChangeAtMs: 900,
  pose: { clip: 'peeking_loop', speed: 1.75, fallback: 'peeking_loop', gesture: 'nod', serial: 3, durationMs: 500 },
  ambient: null,
};

describe('nextCompanionView', () => {
  it('keeps the same object while nothing visible changes', () => {
    const view = nextCompanionView(INITIAL_COMPANION_VIEW, perched);
    const again = nextCompanionView(view, { ...perched, pose: { ...perched.pose! }, nextChangeAtMs: 1200, clearSpeech: true });
    expect(again).toBe(view);
  });

  it.each<[string, Partial<CompanionDecision>]>([
    ['state', { state: 'rhythm' }],
    ['emotion', { emotion: 'calm', expression: null }],
    ['pose speed', { pose: { ...perched.pose!, speed: 2.1 } }],
    ['pose clip', { pose: { ...perched.pose!, clip: 'peeking_rest_loop' } }],
    ['pose fallback', { pose: { ...perched.pose!, fallback: 'peeking_listen_loop' } }],
    ['gesture serial', { pose: { ...perched.pose!, serial: 4 } }],
    ['gesture length', { pose: { ...perched.pose!, durationMs: 501 } }],
    ['pose gone', { pose: null }],
    ['ambient', { ambient: { gesture: 'ear', serial: 3, durationMs: 500 } }],
  ])('publishes a new view when the %s changes', (_what, patch) => {
    const view = nextCompanionView(INITIAL_COMPANION_VIEW, perched);
    const changed = nextCompanionView(view, { ...perched, ...patch });
    expect(changed).not.toBe(view);
    expect(changed).toMatchObject(patch);
  });
});

describe('nextBubble', () => {
  const speech = { id: 'l', text: 'hi', durationMs: 2000 };
  it.each([
    ['a line replaces the bubble', 'old', { speech, clearSpeech: true }, 'hi'],
    ['a clear empties it', 'old', { speech: null, clearSpeech: true }, null],
    ['otherwise it stays', 'old', { speech: null, clearSpeech: false }, 'old'],
  ] as const)('%s', (_what, previous, patch, expected) => {
    expect(nextBubble(previous, { ...perched, ...patch })).toBe(expected);
  });
});
