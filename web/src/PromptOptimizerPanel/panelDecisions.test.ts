import { describe, expect, it } from 'vitest';
import { escapeAction, isDepthToggle, isGenerateChord, isTypingCueKey, nextTriageMode, staysOpenAfterCopy } from './panelDecisions';

const key = (k: string, extra: Partial<{ ctrlKey: boolean; metaKey: boolean; altKey: boolean; repeat: boolean; keyCode: number }> = {}) => ({
  key: k,
  ctrlKey: false,
  metaKey: false,
  ...extra,
});

describe('Escape order', () => {
  it.each([
    [true, true, false, 'closeSettings'],
    [true, false, true, 'closeSettings'],
    [false, true, true, 'closeDrawer'],
    [false, false, false, 'closePanel'],
    [false, false, true, 'none'],
  ] as const)('settings %s, drawer %s, pinned %s: %s', (settings, drawer, pinned, action) => {
    expect(escapeAction(settings, drawer, pinned)).toBe(action);
  });
});

describe('keys', () => {
  it.each([
    [key('d', { ctrlKey: true }), true],
    [key('D', { metaKey: true }), true],
    [key('d'), false],
    [key('e', { ctrlKey: true }), false],
  ])('depth toggle %j', (event, expected) => expect(isDepthToggle(event)).toBe(expected));
  it.each([
    [key('Enter', { ctrlKey: true }), false, true],
    [key('Enter', { metaKey: true }), false, true],
    [key('Enter', { ctrlKey: true }), true, false],
    [key('Enter'), false, false],
  ])('generate chord %j composing %s', (event, composing, expected) => expect(isGenerateChord(event, composing)).toBe(expected));
  it.each([
    [key('a'), true],
    [key('Process'), true],
    [key('x', { keyCode: 229 }), true],
    [key('Unidentified', { keyCode: 229 }), true],
    [key('Backspace'), true],
    [key('Enter'), true],
    [key('a', { repeat: true }), false],
    [key('a', { ctrlKey: true }), false],
    [key('a', { altKey: true }), false],
    [key('Shift'), false],
    [key('ArrowLeft'), false],
  ])('typing cue %j', (event, expected) => expect(isTypingCueKey(event)).toBe(expected));
});

describe('copy: close or stay', () => {
  it.each([
    [false, false, true, false],
    [true, false, true, true],
    [false, true, true, true],
    [false, false, false, true],
    [true, true, false, true],
  ])('pinned %s, alt %s, desktop %s: stays %s', (pinned, alt, desktop, stays) => {
    expect(staysOpenAfterCopy(pinned, alt, desktop)).toBe(stays);
  });
});

it('triage chip cycles auto, on, off', () => {
  expect([nextTriageMode('auto'), nextTriageMode('on'), nextTriageMode('off')]).toEqual(['on', 'off', 'auto']);
});
