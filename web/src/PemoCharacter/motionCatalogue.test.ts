import { describe, expect, it } from 'vitest';
import {
  CLIP_NAMES, clipSpecOf, frameCountOfWidth, clipsOfGroup, endClipOf, isOneShot, isPerchedLoop, isPerchedSheet, isWallLoop, mainClipOf,
  MOTION_STATES, priorityOf, sheetKeyOf, startClipOf, subRankOf,
} from './motionCatalogue';

describe('motion catalogue', () => {
  it('holds 27 states and 58 clips in three load groups of 16, 22 and 20', () => {
    expect(MOTION_STATES).toHaveLength(27);
    expect(new Set(CLIP_NAMES).size).toBe(58);
    expect([clipsOfGroup('core').length, clipsOfGroup('early').length, clipsOfGroup('late').length]).toEqual([16, 22, 20]);
  });

  it.each([
    ['wake_blink', null, 'sleepy_pop_wake_single', null, true],
    ['walking', 'walk_start', 'walk_loop', 'walk_end', false],
    ['lifted', 'lifted_start', 'lifted_loop', 'land_bounce', false],
    ['cooldown', null, 'cooldown_loop', 'cooldown_end', false],
    ['idle', null, 'idle_loop', null, false],
    ['waiting_perk', null, 'waiting_perk_loop', null, false],
  ] as const)('%s plays %s, %s, %s (one-shot %s)', (state, start, main, end, oneShot) => {
    expect([startClipOf(state), mainClipOf(state), endClipOf(state), isOneShot(state)]).toEqual([start, main, end, oneShot]);
  });

  it('counts 14 one-shot states, each with a non-looping main clip', () => {
    const oneShots = MOTION_STATES.filter(isOneShot);
    expect(oneShots).toHaveLength(14);
    for (const state of oneShots) expect(clipSpecOf(mainClipOf(state)).loops).toBe(false);
  });

  it('every clip a state names is in the table', () => {
    for (const state of MOTION_STATES) {
      for (const clip of [startClipOf(state), mainClipOf(state), endClipOf(state)]) {
        if (clip) expect(CLIP_NAMES).toContain(clip);
      }
    }
  });

  it('ranks states, unlisted ones as ambient', () => {
    expect([priorityOf('waiting_perk'), subRankOf('waiting_perk')]).toEqual([2, 10]);
    expect([priorityOf('lifted'), priorityOf('typing'), priorityOf('fidget')]).toEqual([3, 1, 0]);
    expect([priorityOf('custom_thing'), subRankOf('custom_thing')]).toEqual([0, 0]);
    expect(subRankOf('magic_cast')).toBe(50);
  });

  it('an unknown clip name plays like the idle loop: 24 frames at 10 fps, looping', () => {
    expect(clipSpecOf('my_custom_clip')).toMatchObject({ frames: 24, fps: 10, loops: true });
    expect(clipSpecOf('sip_cocoa_single')).toMatchObject({ frames: 36, fps: 14, loops: false, group: 'late' });
  });

  it('the listen, rest and magic loops are no state\'s main clip', () => {
    const mains = MOTION_STATES.map(mainClipOf);
    for (const clip of ['peeking_listen_loop', 'peeking_rest_loop', 'peeking_magic_loop']) expect(mains).not.toContain(clip);
  });

  it('knows the wall, perched loops and perched sheets', () => {
    expect(['peeking_loop', 'peeking_listen_loop', 'peeking_rest_loop', 'peeking_magic_loop'].map(isWallLoop)).toEqual([true, true, true, false]);
    expect(['peeking_magic_loop', 'peeking_start'].map(isPerchedLoop)).toEqual([true, false]);
    expect(['peeking_start', 'peeking_end', 'peeking_to_dancing', 'typing_to_peeking'].map(isPerchedSheet)).toEqual([true, true, false, false]);
    for (const clip of CLIP_NAMES.filter(isPerchedLoop)) expect(clipSpecOf(clip).frames).toBe(32);
  });

  it('names the sheet of a clip per skin', () => {
    expect(sheetKeyOf('classic', 'idle_loop')).toBe('/sprites/idle_loop.webp');
    expect(sheetKeyOf('jinli', 'pat_single')).toBe('/sprites/skins/jinli/pat_single.webp');
  });

  it.each([[1080, 3], [300, 1], [0, 1], [12960, 36], [1439, 3]])('a %s px wide image is drawn as %s frames', (width, frames) => {
    expect(frameCountOfWidth(width)).toBe(frames);
  });
});
