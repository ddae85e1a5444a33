import { describe, expect, it } from 'vitest';
import { COMPANION_EMOTIONS, comparableText, emotionBits, exceedsCodePoints } from './companionProfile';

describe('text helpers', () => {
  it('compares texts as trim and NFC do, for every character and its combining neighbours', () => {
    const contexts = (c: string) => [c, ` ${c}\u3000`, `e${c}`, `${c}\u0301`, `\u0345${c}\u0334`, `か${c}`, `${c}\u3099`, `${c}\u302b\u302a`];
    const wrong: string[] = [];
    for (let unit = 0; unit <= 0xffff; unit += 1) {
      for (const text of contexts(String.fromCharCode(unit))) {
        if (comparableText(text) !== text.trim().normalize('NFC')) wrong.push(text);
      }
    }
    expect(wrong).toEqual([]);
  });

  it.each<[string, string]>([
    ['e\u0301', 'é'],
    ['\u212b', 'Å'],
    ['\uf900', '豈'],
    ['\u1100\u1161', '가'],
    ['\u304b\u3099', 'が'],
    ['x\u2000y', 'x\u2002y'],
    ['a\u0316\u0301', '\u00e1\u0316'],
    ['a\u0301\u0316', '\u00e1\u0316'],
    ['\u302b\u302a', '\u302a\u302b'],
    ['  晚安，小禾。 ', '晚安，小禾。'],
  ])('compares %j as %j', (text, expected) => {
    expect(comparableText(text)).toBe(expected);
  });

  it.each<[string, number, boolean]>([
    ['abc', 3, false],
    ['abcd', 3, true],
    ['🦊🦊🦊', 3, false],
    ['🦊🦊🦊🦊', 3, true],
    ['e\u0301', 1, true],
    ['', 0, false],
  ])('tells whether %j has more than %d code points', (text, cap, expected) => {
    expect(exceedsCodePoints(text, cap)).toBe(expected);
  });

  it('gives each emotion its own bit', () => {
    expect(COMPANION_EMOTIONS.map((emotion) => emotionBits([emotion]))).toEqual([1, 2, 4, 8, 16, 32]);
    expect(emotionBits(['sleepy', 'calm', 'calm'])).toBe(33);
    expect(emotionBits([])).toBe(0);
  });
});
