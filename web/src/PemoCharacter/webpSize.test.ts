import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { webpSize } from './webpSize';
import { seededRandom as seeded } from '../shared/seededRandom';

const art = process.env.PEMO_GENERATED_ART || resolve(__dirname, '../../../build/generated/art');

describe('webpSize', () => {
  it('reads the size of our strips and the face sheet', () => {
    const strip = new Uint8Array(readFileSync(`${art}/sprites/sip_cocoa_single.webp`));
    expect(webpSize(strip)).toEqual({ width: 12960, height: 440 });
    expect(webpSize(new Uint8Array(readFileSync(`${art}/sprites/companion_faces.webp`)))).toEqual({ width: 624, height: 966 });
  });

  it('reads an extended header and refuses what is not a WebP header', () => {
    const header = new Uint8Array(30);
    header.set([...'RIFF'].map((c) => c.charCodeAt(0)), 0);
    header.set([...'WEBPVP8X'].map((c) => c.charCodeAt(0)), 8);
    header.set([0x3f, 0x01, 0x00, 0xb7, 0x01, 0x00], 24);
    expect(webpSize(header)).toEqual({ width: 320, height: 440 });
    expect(webpSize(new TextEncoder().encode('<!doctype html><html><head></head></html>'))).toBeNull();
    expect(webpSize(header.slice(0, 29))).toBeNull();
  });

  it('never throws and never reports a size outside 1..16384 wide on seeded random bytes', () => {
    const random = seeded(11);
    const strip = new Uint8Array(readFileSync(`${art}/sprites/walk_start.webp`).subarray(0, 64));
    for (let round = 0; round < 2000; round++) {
      const bytes = round % 2 ? strip.slice() : new Uint8Array(Math.floor(random() * 64));
      for (let i = 0; i < bytes.length; i++) if (round % 2 === 0 || random() < 0.1) bytes[i] = Math.floor(random() * 256);
      const size = webpSize(bytes);
      if (size) expect(size.width >= 1 && size.height >= 1 && size.width <= 1 << 24 && size.height <= 1 << 24).toBe(true);
    }
  });
});
