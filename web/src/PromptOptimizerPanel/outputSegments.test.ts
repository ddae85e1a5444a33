import { describe, expect, it } from 'vitest';
import { outputSegments } from './outputSegments';

describe('outputSegments', () => {
  it.each([
    ['no text', '', 4, []],
    ['shorter than a piece', 'ab\ncd', 4, ['ab\ncd']],
    ['cut at the first line break once full', 'abc\nde\nfghij\nk', 4, ['abc\n', 'de\nfghij\n', 'k']],
    ['a break before the piece is full does not cut', 'a\nb\nc\nd\n', 4, ['a\nb\n', 'c\nd\n']],
    ['one long line stays whole', 'x'.repeat(20), 4, ['x'.repeat(20)]],
    ['blank lines stay with their piece', 'abcd\n\n\nef', 4, ['abcd\n', '\n\nef']],
  ])('%s', (_name, text, min, segments) => {
    expect(outputSegments(text, min)).toEqual(segments);
  });

  it('pieces join to the text, and growing the text changes only the last piece', () => {
    let text = '';
    let previous: string[] = [];
    for (let i = 0; i < 400; i++) {
      text += i % 7 === 0 ? '\n' : `w${i} `;
      const segments = outputSegments(text, 16);
      expect(segments.join('')).toBe(text);
      expect(segments.slice(0, previous.length - 1)).toEqual(previous.slice(0, -1));
      previous = segments;
    }
  });
});
