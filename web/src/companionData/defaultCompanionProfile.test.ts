import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { formatCompanionProfileText } from '../testing/companionProfileText';
import { COMPANION_SCENES, codePointLength } from './companionProfile';
import { validateCompanionProfile } from './companionValidator';
import { defaultCompanionProfile as profile } from './defaultCompanionProfile';

const FILE_TEXT = readFileSync(new URL('./defaultCompanionProfile.json', import.meta.url), 'utf8');

describe('the built-in profile file', () => {
  it('is the one text form the back end embeds: 40,546 bytes, 748 lines ending CR LF', () => {
    expect(Buffer.byteLength(FILE_TEXT)).toBe(40_546);
    expect(FILE_TEXT.split('\r\n')).toHaveLength(749);
    expect(FILE_TEXT.endsWith('}\r\n')).toBe(true);
    expect(FILE_TEXT.replace(/\r\n/g, '')).not.toMatch(/[\r\n]/);
  });

  it('parses to the validated default profile and is written in its canonical form', () => {
    expect(validateCompanionProfile(FILE_TEXT)).toEqual(profile);
    expect(formatCompanionProfileText(validateCompanionProfile(FILE_TEXT))).toBe(FILE_TEXT);
  });

  it('is frozen, so no consumer changes the shared default', () => {
    expect(Object.isFrozen(profile.dialogue[0].text)).toBe(true);
  });
});

describe('defaultCompanionProfile', () => {
  it('holds the documented counts and ids, none twice', () => {
    expect(profile.rules).toHaveLength(24);
    expect(profile.dialogue).toHaveLength(108);
    const ids = [...profile.rules, ...profile.dialogue].map((entry) => entry.id);
    expect(new Set(ids).size).toBe(132);
    expect(profile.rules.map((rule) => rule.scene)).toEqual(COMPANION_SCENES.flatMap((scene) => [scene, scene]));
  });

  it('reads its thresholds as documented', () => {
    const t = profile.thresholds;
    const continuesRun = (gapMs: number) => gapMs <= t.comboGapMs;
    expect([continuesRun(650), continuesRun(651)]).toEqual([true, false]);
    expect([t.listenMs, t.restMs, t.idleMs, t.longIdleMs]).toEqual([2000, 6000, 9000, 75_000]);
    expect([t.breakMs, t.breakResetMs]).toEqual([45 * 60_000, 5 * 60_000]);
    const isNight = (hour: number) => hour >= t.nightStart || hour < t.nightEnd;
    expect([...Array(24).keys()].filter(isNight)).toEqual([0, 1, 2, 3, 4, 5, 22, 23]);
    expect([t.maxSpeechPerMinute, t.speechGapMs, t.historySize]).toEqual([2, 18_000, 8]);
  });

  it('speaks every break and finds lines of each rule emotion in its scene', () => {
    const breakRules = profile.rules.filter((rule) => rule.scene === 'break');
    expect(breakRules.map((rule) => rule.speakChance)).toEqual([1, 1]);
    const breakLines = profile.dialogue.filter((line) => line.scenes[0] === 'break');
    expect(breakLines.every((line) => line.emotions.join() === 'caring')).toBe(true);
    for (const rule of profile.rules) {
      const lines = profile.dialogue.filter((line) => line.scenes[0] === rule.scene && line.emotions[0] === rule.emotion);
      expect(lines.length, rule.id).toBeGreaterThan(0);
    }
  });

  it('maps scenes to wall states as documented', () => {
    const targets = Object.fromEntries(profile.rules.map((rule) => [rule.scene, rule.to]));
    expect(targets).toEqual({
      arrive: 'ready', tap: 'ack', run: 'rhythm', burst: 'rhythm', sustain: 'focus', pause: 'listening',
      rest: 'resting', idle: 'keep', longIdle: 'keep', break: 'keep', night: 'keep', leave: 'offWall',
    });
  });

  it('follows the nine-line pattern of every scene', () => {
    const weights = [4, 3.8, 3.6, 2.8, 2.5, 2.3, 1.4, 1.25, 1.1];
    COMPANION_SCENES.forEach((scene, sceneIndex) => {
      const lines = profile.dialogue.slice(sceneIndex * 9, sceneIndex * 9 + 9);
      expect(lines.map((line) => line.scenes.join())).toEqual(Array(9).fill(scene));
      expect(lines.map((line) => line.weight)).toEqual(weights);
      expect(lines.map((line) => line.cooldownMs - lines[0].cooldownMs)).toEqual(weights.map((_, i) => 12_000 * i));
      expect(lines.map((line) => line.length)).toEqual(['short', 'short', 'short', 'medium', 'medium', 'medium', 'long', 'long', 'long']);
      expect(lines.every((line) => line.id.startsWith(`line.${scene}.`))).toBe(true);
    });
    const curl = profile.dialogue.find((line) => line.id === 'line.longIdle.curl');
    expect(curl).toMatchObject({ length: 'long', emotions: ['sleepy'], weight: 1.25, cooldownMs: 684_000, minQuietMs: 60_000 });
  });

  it('keeps the texts quoted for it and the catchphrase line', () => {
    const text = (id: string) => profile.dialogue.find((line) => line.id === id)?.text;
    expect(text('line.arrive.ears')).toEqual(profile.persona.voice.catchphrase);
    expect(text('line.break.time')).toEqual({
      'zh-CN': '你忙了挺久，小禾也守了挺久。咱们一起歇一小会儿？',
      en: "You've been busy a while. I've been here a while too. Take a little break together?",
    });
    expect(codePointLength(text('line.arrive.light')?.['zh-CN'] ?? '')).toBeGreaterThanOrEqual(21);
  });
});
