import { describe, expect, it } from 'vitest';
import { greetingAt } from './greetings';
import { countPat, noPats, type PatCount } from './localPats';
import { derivePetView, initialPetView, type CompanionShown } from './petView';
import type { MagicStateView } from '../host';

describe('plain-browser pat counting', () => {
  const run = (times: number[]) => {
    let count: PatCount = noPats();
    return times.map((t) => {
      const answer = countPat(count, t);
      count = answer.count;
      return answer.combo;
    });
  };

  it.each([
    ['the third pat within 4.5 s is a combo', [1000, 2000, 5499], [false, false, true]],
    ['a pat 4.5 s old no longer counts', [1000, 2000, 5500], [false, false, false]],
    ['the next three within the 8 s cool-down are plain', [1000, 1100, 1200, 2000, 3000, 9199], [false, false, true, false, false, false]],
    ['after the cool-down three held pats make a combo again', [1000, 1100, 1200, 5000, 8000, 9200], [false, false, true, false, false, true]],
  ])('%s', (_name, times, combos) => {
    expect(run(times as number[])).toEqual(combos);
  });
});

describe('greetings', () => {
  it.each([
    ['2026-01-05T06:00:00', '2026-1-5:morning', 'bubbleMorning'],
    ['2026-01-05T09:59:59', '2026-1-5:morning', 'bubbleMorning'],
    ['2026-01-05T10:00:00', null, null],
    ['2026-11-25T14:00:00', '2026-11-25:afternoon', 'bubbleAfternoon'],
    ['2026-11-25T16:59:00', '2026-11-25:afternoon', 'bubbleAfternoon'],
    ['2026-11-25T17:00:00', null, null],
    ['2026-12-31T23:30:00', '2026-12-31:late_night', 'bubbleLateNight'],
    ['2027-01-01T03:59:00', '2027-1-1:late_night', 'bubbleLateNight'],
    ['2027-01-01T04:00:00', null, null],
  ])('local %s → %s', (local, key, text) => {
    const greeting = greetingAt(new Date(local));
    expect(greeting?.key ?? null).toBe(key);
    expect(greeting?.text ?? null).toBe(text);
  });
});

describe('what the page derives for the renderer', () => {
  const companion = (pose: boolean, bubble: string | null = 'engine line'): CompanionShown => ({
    state: 'ready', emotion: 'calm', bubble,
    pose: pose ? { clip: 'peeking_loop', speed: 1, fallback: 'peeking_loop', gesture: 'ear', serial: 3, durationMs: 400 } : null,
  });
  const magic = (over: Partial<MagicStateView>): MagicStateView => ({ phase: 'idle', bubbleText: null, canConfirmConsent: false, canTriggerCast: false, canUndo: false, ...over });

  it.each([
    // host, perched, motion, engine pose → perchedShown, shownMotion, wall state
    [true, false, 'typing', true, false, 'typing', 'ready'],
    [true, true, 'peeking', false, true, 'peeking', 'perched'],
    [false, false, 'typing', true, true, 'peeking', 'perched'],
    [false, false, 'peeking', false, false, 'idle', 'ready'],
  ] as const)('host %s perched %s motion %s pose %s', (host, perched, motion, pose, perchedShown, shownMotion, wallState) => {
    const derived = derivePetView({ ...initialPetView('en'), perched, motion }, companion(pose), host);
    expect([derived.perchedShown, derived.shownMotion, derived.wallState]).toEqual([perchedShown, shownMotion, wallState]);
    expect(derived.wallPose === null).toBe(!(perchedShown && pose));
  });

  it('shows the magic text over the page bubble over the engine line, and casts while casting or focus-casting on the rim', () => {
    const view = { ...initialPetView('en'), pageBubble: 'page' };
    expect(derivePetView({ ...view, magicView: magic({ bubbleText: 'magic' }) }, companion(false), true).bubble).toBe('magic');
    expect(derivePetView({ ...view, magicView: magic({ bubbleText: '' }) }, companion(false), true).bubble).toBe('page');
    expect(derivePetView({ ...view, pageBubble: null }, companion(false), true).bubble).toBe('engine line');
    expect(derivePetView({ ...view, magicView: magic({ phase: 'pasting_back' }) }, companion(false), true).magicCasting).toBe(true);
    expect(derivePetView({ ...view, focusCasting: true }, companion(false), true).magicCasting).toBe(false);
    expect(derivePetView({ ...view, focusCasting: true, perched: true }, companion(false), true).magicCasting).toBe(true);
    expect(derivePetView({ ...view, magicView: magic({ canConfirmConsent: true }) }, companion(false), true).magicBubbleInteractive).toBe(true);
    expect(derivePetView({ ...view, magicView: magic({}) }, companion(false), true).magicBubbleInteractive).toBe(false);
  });
});
