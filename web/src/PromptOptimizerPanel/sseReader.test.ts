import { describe, expect, it } from 'vitest';
import { DataLineReader } from './sseReader';

const encoder = new TextEncoder();
const event = (content: string) => `data: ${JSON.stringify({ choices: [{ delta: { content } }] })}\n\n`;

function readAll(chunks: readonly Uint8Array[]): string {
  const reader = new DataLineReader();
  const texts = chunks.flatMap((chunk) => reader.push(chunk));
  return [...texts, ...reader.end()].join('');
}

function splitAt(bytes: Uint8Array, cuts: readonly number[]): Uint8Array[] {
  const bounds = [0, ...cuts, bytes.length];
  return bounds.slice(1).map((end, i) => bytes.slice(bounds[i], end));
}

describe('data line reader', () => {
  const stream = encoder.encode(': keep-alive\n' + event('汀禾') + 'event: x\n' + event(' says 😀 hi') + 'data: [DONE]\n');

  it('every 2-way byte split (inside characters and "data:" lines) reads the same text', () => {
    for (let cut = 1; cut < stream.length; cut += 1) expect(readAll(splitAt(stream, [cut]))).toBe('汀禾 says 😀 hi');
  });

  it('one byte at a time', () => {
    expect(readAll(splitAt(stream, Array.from({ length: stream.length - 1 }, (_, i) => i + 1)))).toBe('汀禾 says 😀 hi');
  });

  it('[DONE] ends the stream: garbage and data after it are not read', () => {
    const reader = new DataLineReader();
    expect(reader.push(encoder.encode(event('a') + 'data: [DONE]\n' + event('b') + '\u0000\u00ff garbage'))).toEqual(['a']);
    expect(reader.done).toBe(true);
    expect(reader.push(encoder.encode(event('c')))).toEqual([]);
    expect(reader.end()).toEqual([]);
  });

  it.each([
    ['a plain JSON answer gives nothing', JSON.stringify({ choices: [{ message: { content: 'whole' } }] }), ''],
    ['lines that are no JSON are skipped', 'data: {broken\n' + event('ok'), 'ok'],
    ['missing content is skipped', 'data: {"choices":[{"delta":{}}]}\ndata: {"choices":[]}\ndata: null\n' + event('x'), 'x'],
    ['replacement characters are removed', event('a\uFFFDb'), 'ab'],
    ['a last unterminated line is read', 'data: ' + JSON.stringify({ choices: [{ delta: { content: 'tail' } }] }), 'tail'],
    ['crlf lines', 'data: {"choices":[{"delta":{"content":"r"}}]}\r\n\r\n', 'r'],
  ])('%s', (_name, text, expected) => expect(readAll([encoder.encode(text)])).toBe(expected));

  it('a broken UTF-8 sequence at the end never throws and leaves no replacement text', () => {
    const bytes = encoder.encode(event('好'));
    expect(readAll([bytes, new Uint8Array([0xe5, 0xa5])])).toBe('好');
  });
});
