// Sound previews for a plain browser, synthesised with the Web Audio API: the pebble click of the
// typing sounds and short piano, music-box and chord phrases. Inside the desktop program the back
// end's audio engine plays previews, so here every operation returns at once and no audio context
// is ever made: the two paths never both sound.
import { findPianoPiece, pianoPieces } from '../catalogues';
import { isDesktopHost, type TypingToneMode } from '../host';
import { seededRandom } from './seededRandom';

const PEBBLE_RATIOS = [0.962, 0.984, 1, 1.018, 1.034, 1.05];
const PEBBLE_SEED = 5349633;
const PEBBLE_SEED_STEP = 257;
const MAX_PEBBLE_VOICES = 4;
const VOICE_OVERLAP_SEC = 0.06;
const PEBBLE_GAIN_CEILING = 0.82;
const PEBBLE_PEAK = 0.68;
const SILENT = 0.0001;
const CHORD_FLOW_HZ = [349.23, 440, 523.25, 659.25];

export interface PebbleEvent {
  variantIndex: number;
  rate: number;
  gainScale: number;
  delaySec: number;
}

type FilterKind = 'bandpass' | 'highpass' | 'lowpass';

// A second-order section with the Audio EQ Cookbook coefficients, run in direct form I.
export function biquad(input: Float64Array, kind: FilterKind, frequency: number, q: number, rate: number): Float64Array {
  const f = Math.min(Math.max(frequency, 20), 0.45 * rate);
  const w = (2 * Math.PI * f) / rate;
  const cos = Math.cos(w);
  const alpha = Math.sin(w) / (2 * q);
  const [b0, b1, b2] =
    kind === 'bandpass' ? [alpha, 0, -alpha] : kind === 'highpass' ? [(1 + cos) / 2, -(1 + cos), (1 + cos) / 2] : [(1 - cos) / 2, 1 - cos, (1 - cos) / 2];
  const a0 = 1 + alpha;
  const a1 = -2 * cos;
  const a2 = 1 - alpha;
  const out = new Float64Array(input.length);
  let x1 = 0;
  let x2 = 0;
  let y1 = 0;
  let y2 = 0;
  for (let k = 0; k < input.length; k += 1) {
    const x = input[k];
    const y = (b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2) / a0;
    out[k] = y;
    [x2, x1, y2, y1] = [x1, x, y1, y];
  }
  return out;
}

const BANDS: ReadonlyArray<{ hz: number; scaled: boolean; q: number; weight: number; decay: number }> = [
  { hz: 268, scaled: true, q: 2.4, weight: 0.76, decay: 0.0066 },
  { hz: 1080, scaled: true, q: 4.1, weight: 1.62, decay: 0.0064 },
  { hz: 1980, scaled: true, q: 3.8, weight: 1.58, decay: 0.0048 },
  { hz: 3880, scaled: true, q: 3.1, weight: 1.85, decay: 0.003 },
  { hz: 5650, scaled: false, q: 2.3, weight: 1.0, decay: 0.0015 },
];

function exciter(length: number, rate: number, seed: number): Float64Array {
  const random = seededRandom(seed);
  const clickLength = Math.max(5, Math.floor((54 * rate) / 100_000));
  const out = new Float64Array(length);
  for (let k = 0; k < length; k += 1) {
    const t = k / rate;
    const click = k < clickLength ? Math.sin((Math.PI * k) / clickLength) * 0.85 : 0;
    out[k] = click + (2 * random() - 1) * Math.min(1, t / 0.00048) * Math.exp(-t / 0.0019);
  }
  return out;
}

// One pebble click: a short exciter rung through five resonances, shaped, filtered, normalised.
// Sample counts are taken from whole-number products (36 ms of 48 kHz is 1728 samples, where
// 0.036 × 48000 in floating point falls just short).
export function synthesisePebble(rate: number, ratio: number, seed: number): Float32Array {
  const length = Math.floor((36 * rate) / 1000);
  const excitation = exciter(length, rate, seed);
  const bands = BANDS.map((b) => biquad(excitation, 'bandpass', b.scaled ? b.hz * ratio : b.hz, b.q, rate));
  const mixed = new Float64Array(length);
  for (let k = 0; k < length; k += 1) {
    const t = k / rate;
    let sum = 0;
    BANDS.forEach((b, i) => (sum += b.weight * Math.exp(-t / b.decay) * bands[i][k]));
    mixed[k] = Math.tanh(1.32 * sum);
  }
  const filtered = biquad(biquad(mixed, 'highpass', 155, 0.707, rate), 'lowpass', 9200, 0.82, rate);
  const peak = Math.max(0.000001, ...filtered.map(Math.abs));
  const fade = Math.floor((5 * rate) / 1000);
  const out = new Float32Array(length);
  for (let k = 0; k < length; k += 1) {
    const fromEnd = length - 1 - k;
    const fadeGain = fromEnd < fade ? fromEnd / fade : 1;
    out[k] = (filtered[k] / peak) * PEBBLE_PEAK * fadeGain;
  }
  if (length > 0) out[0] = out[length - 1] = 0;
  return out;
}

interface Voice {
  source: AudioBufferSourceNode;
  gain: GainNode;
  startedAt: number;
}

type ContextClass = new (options?: AudioContextOptions) => AudioContext;

function platformContextClass(): ContextClass | undefined {
  if (typeof window === 'undefined') return undefined;
  const w = window as unknown as { AudioContext?: ContextClass; webkitAudioContext?: ContextClass };
  return w.AudioContext ?? w.webkitAudioContext;
}

export class StreamSoundPlayer {
  private context: AudioContext | null = null;
  private buffers: AudioBuffer[] | null = null;
  private voices: Voice[] = [];

  constructor(private readonly contextClass: () => ContextClass | undefined = platformContextClass) {}

  async unlockAndWarmup(): Promise<void> {
    if (isDesktopHost() || typeof window === 'undefined') return;
    if (!this.context) {
      const Context = this.contextClass();
      if (!Context) return;
      this.context = new Context({ latencyHint: 'interactive' });
    }
    if (this.context.state === 'suspended') await this.context.resume().catch(() => undefined);
    if (!this.buffers) this.buffers = PEBBLE_RATIOS.map((ratio, i) => this.pebbleBuffer(ratio, PEBBLE_SEED + PEBBLE_SEED_STEP * i));
  }

  async previewToneMode(mode: TypingToneMode | string, volume = 0.58, pianoPieceId = 'fur_elise'): Promise<void> {
    if (isDesktopHost() || typeof window === 'undefined') return;
    await this.unlockAndWarmup();
    const context = this.context;
    if (!context || context.state !== 'running' || !this.buffers) return;
    const level = Math.min(Math.max(volume * 0.48, 0.08), 0.45);
    if (mode === 'pebble') {
      for (let i = 0; i < 4; i += 1) this.playPebble({ variantIndex: 2 * i, rate: 0.985 + 0.012 * i, gainScale: 0.95, delaySec: 0.088 * i }, volume);
      return;
    }
    const piece = findPianoPiece(pianoPieceId) ?? pianoPieces[0];
    if (mode === 'piano') {
      piece.previewMidi.forEach((note, k) => this.pianoNote(midiToHz(note), context.currentTime + 0.115 * k, level));
      return;
    }
    const frequencies = mode === 'chord_flow' ? CHORD_FLOW_HZ : piece.previewMidi.map((n) => midiToHz(n < 60 ? n + 12 : n));
    frequencies.forEach((hz, k) => {
      this.bellNote(hz, context.currentTime + 0.092 * k, level);
      if (mode === 'chord_flow') this.playPebble({ variantIndex: 2 * k, rate: 1, gainScale: 0.32, delaySec: 0.092 * k }, volume);
    });
  }

  playPebble(event: PebbleEvent, volume: number): void {
    const context = this.context;
    if (!context || !this.buffers) return;
    const now = context.currentTime;
    this.voices = this.voices.filter((v) => now - v.startedAt < VOICE_OVERLAP_SEC);
    if (this.voices.length >= MAX_PEBBLE_VOICES) this.fadeOut(this.voices.shift()!, now);
    const source = context.createBufferSource();
    source.buffer = this.buffers[((event.variantIndex % 6) + 6) % 6];
    source.playbackRate.value = event.rate;
    const gain = context.createGain();
    gain.gain.value = Math.min(PEBBLE_GAIN_CEILING, volume * 0.56 * event.gainScale);
    source.connect(gain);
    gain.connect(context.destination);
    const startedAt = now + event.delaySec;
    source.start(startedAt);
    this.voices.push({ source, gain, startedAt });
  }

  private fadeOut(voice: Voice, now: number): void {
    const gain = voice.gain.gain;
    gain.cancelScheduledValues(now);
    gain.setValueAtTime(gain.value, now);
    gain.linearRampToValueAtTime(SILENT, now + 0.006);
    voice.source.stop(now + 0.007);
  }

  private pebbleBuffer(ratio: number, seed: number): AudioBuffer {
    const context = this.context!;
    const samples = synthesisePebble(context.sampleRate, ratio, seed);
    const buffer = context.createBuffer(1, samples.length, context.sampleRate);
    buffer.getChannelData(0).set(samples);
    return buffer;
  }

  private oscillator(type: OscillatorType, hz: number, into: AudioNode, start: number, stopAfter: number): void {
    const osc = this.context!.createOscillator();
    osc.type = type;
    osc.frequency.value = hz;
    osc.connect(into);
    osc.start(start);
    osc.stop(start + stopAfter);
  }

  private partial(hz: number, level: number, fallBy: number, floor: number, into: AudioNode, start: number, stopAfter: number): void {
    const gain = this.context!.createGain();
    gain.gain.setValueAtTime(level, start);
    gain.gain.exponentialRampToValueAtTime(floor, start + fallBy);
    gain.connect(into);
    this.oscillator('sine', hz, gain, start, stopAfter);
  }

  private master(start: number, peak: number, rise: number, fall: number): GainNode {
    const gain = this.context!.createGain();
    gain.gain.setValueAtTime(SILENT, start);
    gain.gain.linearRampToValueAtTime(peak, start + rise);
    gain.gain.exponentialRampToValueAtTime(SILENT, start + fall);
    gain.connect(this.context!.destination);
    return gain;
  }

  private pianoNote(hz: number, start: number, level: number): void {
    const master = this.master(start, 1.05 * level, 0.0022, 0.24);
    this.oscillator('triangle', hz, master, start, 0.25);
    this.partial(2.0006 * hz, 0.32, 0.16, 0.001, master, start, 0.18);
    this.partial(3.0018 * hz, 0.14, 0.11, 0.001, master, start, 0.13);
  }

  private bellNote(hz: number, start: number, level: number): void {
    const master = this.master(start, level, 0.002, 0.19);
    this.oscillator('sine', hz, master, start, 0.2);
    this.partial(6.22 * hz, 0.11, 0.025, 0.0001, master, start, 0.035);
  }
}

export function midiToHz(note: number): number {
  return 440 * 2 ** ((note - 69) / 12);
}

// One player for the whole page, made when the panel's module loads.
export const streamSoundPlayer = new StreamSoundPlayer();
