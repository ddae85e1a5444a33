// Reads a streamed chat-completions answer: bytes decoded as UTF-8 across chunk boundaries,
// server-sent-event lines gathered across chunks, and the text of each "data:" line's first
// choice taken out. Anything else (comments, event names, lines that are no JSON) is skipped;
// "[DONE]" ends the stream.
const DATA_PREFIX = 'data:';
const DONE_PAYLOAD = '[DONE]';

function deltaText(payload: string): string {
  let parsed: unknown;
  try {
    parsed = JSON.parse(payload);
  } catch {
    return '';
  }
  const choices = (parsed as { choices?: unknown } | null)?.choices;
  const first = Array.isArray(choices) ? (choices[0] as { delta?: { content?: unknown } } | undefined) : undefined;
  const content = first?.delta?.content;
  return typeof content === 'string' ? content.replace(/\uFFFD/g, '') : '';
}

export class DataLineReader {
  private readonly decoder = new TextDecoder('utf-8');
  private buffer = '';
  private finished = false;

  // True once "[DONE]" arrived: nothing after it is read.
  get done(): boolean {
    return this.finished;
  }

  push(chunk: Uint8Array): string[] {
    if (this.finished) return [];
    this.buffer += this.decoder.decode(chunk, { stream: true });
    return this.takeLines(false);
  }

  end(): string[] {
    if (this.finished) return [];
    this.buffer += this.decoder.decode();
    return this.takeLines(true);
  }

  private takeLines(atEnd: boolean): string[] {
    const texts: string[] = [];
    let start = 0;
    for (let lineEnd = this.buffer.indexOf('\n'); lineEnd >= 0; lineEnd = this.buffer.indexOf('\n', start)) {
      this.readLine(this.buffer.slice(start, lineEnd), texts);
      start = lineEnd + 1;
      if (this.finished) break;
    }
    this.buffer = this.buffer.slice(start);
    if (atEnd && !this.finished && this.buffer.trim() !== '') this.readLine(this.buffer, texts);
    if (atEnd || this.finished) this.buffer = '';
    return texts;
  }

  private readLine(raw: string, texts: string[]): void {
    if (this.finished) return;
    const line = raw.trim();
    if (!line.startsWith(DATA_PREFIX)) return;
    const payload = line.slice(DATA_PREFIX.length).trim();
    if (payload === DONE_PAYLOAD) {
      this.finished = true;
      return;
    }
    const text = deltaText(payload);
    if (text) texts.push(text);
  }
}
