// The streamed text in pieces that end at a line break once they hold a few thousand characters.
// Each piece is shown as a block of its own, so a growing answer re-lays out only its last piece
// (as one block, 160,000 characters took about 50 ms of layout per frame). A piece's end depends
// only on the text before it, so pieces already shown stay the same while the text grows.
export const SEGMENT_MIN_CHARS = 2000;

export function outputSegments(text: string, minChars = SEGMENT_MIN_CHARS): string[] {
  const segments: string[] = [];
  let start = 0;
  while (start < text.length) {
    const lineEnd = text.indexOf('\n', start + minChars - 1);
    const end = lineEnd < 0 ? text.length : lineEnd + 1;
    segments.push(text.slice(start, end));
    start = end;
  }
  return segments;
}
