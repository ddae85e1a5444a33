import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installFakeHost, removeWindow } from '../testing/fakeHost';
import { StreamSoundPlayer, midiToHz, synthesisePebble } from './StreamSoundPlayer';

// A recording stand-in for the Web Audio graph: every node the player makes, with its settings.
class FakeParam {
  value = 0;
  events: Array<[string, number, number]> = [];
  setValueAtTime(v: number, t: number) {
    this.events.push(['set', v, t]);
  }
  linearRampToValueAtTime(v: number, t: number) {
    this.events.push(['linear', v, t]);
  }
  exponentialRampToValueAtTime(v: number, t: number) {
    this.events.push(['exp', v, t]);
  }
  cancelScheduledValues(t: number) {
    this.events.push(['cancel', 0, t]);
  }
}

class FakeNode {
  connections: unknown[] = [];
  connect(node: unknown) {
    this.connections.push(node);
  }
}

class FakeSource extends FakeNode {
  buffer: unknown = null;
  playbackRate = new FakeParam();
  startAt: number | null = null;
  stopAt: number | null = null;
  start(t: number) {
    this.startAt = t;
  }
  stop(t: number) {
    this.stopAt = t;
  }
}

class FakeOscillator extends FakeSource {
  type = 'sine';
  frequency = new FakeParam();
}

class FakeGain extends FakeNode {
  gain = new FakeParam();
}

class FakeContext {
  static made: FakeContext[] = [];
  state = 'suspended';
  currentTime = 10;
  sampleRate: number;
  destination = new FakeNode();
  sources: FakeSource[] = [];
  oscillators: FakeOscillator[] = [];
  gains: FakeGain[] = [];
  constructor(readonly options: unknown) {
    this.sampleRate = FakeContext.rate;
    FakeContext.made.push(this);
  }
  static rate = 48000;
  resume() {
    this.state = 'running';
    return Promise.resolve();
  }
  createBuffer(_channels: number, length: number, rate: number) {
    const data = new Float32Array(length);
    return { length, sampleRate: rate, getChannelData: () => data };
  }
  createBufferSource() {
    const s = new FakeSource();
    this.sources.push(s);
    return s;
  }
  createOscillator() {
    const o = new FakeOscillator();
    this.oscillators.push(o);
    return o;
  }
  createGain() {
    const g = new FakeGain();
    this.gains.push(g);
    return g;
  }
}

function checksum(samples: Float32Array): number {
  let sum = 0;
  samples.forEach((s, i) => (sum += Math.abs(s) * ((i % 7) + 1)));
  return Math.round(sum * 1000) / 1000;
}

describe('pebble buffers', () => {
  it.each([
    [44100, 1587],
    [48000, 1728],
  ])('at %i Hz: %i samples, peak 0.68, silent ends', (rate, length) => {
    for (let i = 0; i < 6; i += 1) {
      const samples = synthesisePebble(rate, [0.962, 0.984, 1, 1.018, 1.034, 1.05][i], 5349633 + 257 * i);
      expect(samples.length).toBe(length);
      expect(Math.max(...samples.map(Math.abs))).toBeCloseTo(0.68, 5);
      expect(samples[0]).toBe(0);
      expect(samples[length - 1]).toBe(0);
      expect(samples.every(Number.isFinite)).toBe(true);
    }
  });

  it('is the same sound on every run (checksums)', () => {
    expect([44100, 48000].map((rate) => checksum(synthesisePebble(rate, 1, 5349633 + 514)))).toEqual([97.551, 119.547]);
  });
});

describe('previews with a fake audio context', () => {
  beforeEach(() => {
    (globalThis as Record<string, unknown>).window = {};
    FakeContext.made = [];
  });
  afterEach(() => removeWindow());

  const player = () => new StreamSoundPlayer(() => FakeContext as unknown as new () => AudioContext);

  it('pebble at 0.58: four clicks 88 ms apart at the capped gain, context made once and resumed', async () => {
    const p = player();
    await p.previewToneMode('pebble', 0.58);
    await p.previewToneMode('pebble', 0.58);
    expect(FakeContext.made).toHaveLength(1);
    const context = FakeContext.made[0];
    expect(context.options).toEqual({ latencyHint: 'interactive' });
    const first = context.sources.slice(0, 4);
    expect(first.map((s) => Number((s.startAt! - 10).toFixed(3)))).toEqual([0, 0.088, 0.176, 0.264]);
    expect(context.gains.slice(0, 4).map((g) => g.gain.value)).toEqual(Array(4).fill(Math.min(0.82, 0.58 * 0.56 * 0.95)));
    expect(first.map((s) => s.playbackRate.value)).toEqual([0.985, 0.997, 1.009, 1.021].map((r) => expect.closeTo(r, 9)));
  });

  it('a fifth pebble within 60 ms fades the oldest voice instead of stacking', async () => {
    const p = player();
    await p.unlockAndWarmup();
    const context = FakeContext.made[0];
    for (let i = 0; i < 5; i += 1) p.playPebble({ variantIndex: i, rate: 1, gainScale: 1, delaySec: 0 }, 0.5);
    const oldest = context.gains[0].gain.events;
    expect(oldest).toEqual([
      ['cancel', 0, 10],
      ['set', oldest[1][1], 10],
      ['linear', 0.0001, 10.006],
    ]);
    expect(context.sources[0].stopAt).toBeCloseTo(10.007, 9);
    expect(context.sources.slice(1).every((s) => s.stopAt === null)).toBe(true);
    context.currentTime = 10.06;
    p.playPebble({ variantIndex: 0, rate: 1, gainScale: 1, delaySec: 0 }, 0.5);
    expect(context.sources[1].stopAt).toBeNull();
  });

  it('music box raises notes below middle C by an octave; piano plays them as written', async () => {
    const p = player();
    await p.unlockAndWarmup();
    const context = FakeContext.made[0];
    const { pianoPieces } = await import('../catalogues');
    const low = pianoPieces.find((piece) => piece.previewMidi.some((n) => n < 60));
    const piece = low ?? pianoPieces[0];
    await p.previewToneMode('music_box', 0.58, piece.id);
    const carriers = context.oscillators.filter((_, i) => i % 2 === 0).map((o) => o.frequency.value);
    expect(carriers).toEqual(piece.previewMidi.map((n) => midiToHz(n < 60 ? n + 12 : n)));
    context.oscillators = [];
    await p.previewToneMode('piano', 0.58, piece.id);
    expect(context.oscillators.filter((o) => o.type === 'triangle').map((o) => o.frequency.value)).toEqual(piece.previewMidi.map(midiToHz));
  });

  it('chord flow plays four notes, each with a quiet pebble', async () => {
    const p = player();
    await p.previewToneMode('chord_flow', 0.58);
    const context = FakeContext.made[0];
    expect(context.oscillators.filter((_, i) => i % 2 === 0).map((o) => o.frequency.value)).toEqual([349.23, 440, 523.25, 659.25]);
    expect(context.sources).toHaveLength(4);
  });

  it('inside the desktop program no context is ever made', async () => {
    installFakeHost({ label: 'optimizer' });
    const p = player();
    await p.unlockAndWarmup();
    await p.previewToneMode('pebble');
    expect(FakeContext.made).toHaveLength(0);
  });

  it('without an audio context class previews are silent', async () => {
    const p = new StreamSoundPlayer(() => undefined);
    await expect(p.previewToneMode('pebble')).resolves.toBeUndefined();
  });
});
