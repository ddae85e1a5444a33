import { describe, expect, it } from 'vitest';
import { validateCompanionProfile } from './companionValidator';
import { defaultCompanionProfile } from './defaultCompanionProfile';

type Draft = Record<string, any>;

function draft(): Draft {
  return JSON.parse(JSON.stringify(defaultCompanionProfile));
}

function messageOf(text: string): string {
  try {
    validateCompanionProfile(text);
    return 'valid';
  } catch (error) {
    return (error as Error).message;
  }
}

function check(change: (profile: Draft) => void): string {
  const profile = draft();
  change(profile);
  return messageOf(JSON.stringify(profile));
}

const WALL = ['ready', 'ack', 'rhythm', 'focus', 'listening', 'resting'];

describe('validateCompanionProfile', () => {
  it('accepts the built-in profile and returns a fresh copy with keys in documented order', () => {
    const copy = validateCompanionProfile(JSON.stringify(defaultCompanionProfile));
    expect(copy).toEqual(defaultCompanionProfile);
    expect(copy).not.toBe(defaultCompanionProfile);
    expect(Object.keys(copy)).toEqual(['version', 'persona', 'thresholds', 'states', 'rules', 'dialogue']);
  });

  it('refuses one byte over 256 KiB, counting UTF-8 bytes', () => {
    const text = JSON.stringify(defaultCompanionProfile);
    const bytes = new TextEncoder().encode(text).length;
    const fill = (extra: number) => text.slice(0, -1) + ' '.repeat(262_144 - bytes + extra) + '}';
    expect(messageOf(fill(0))).toBe('valid');
    expect(messageOf(fill(1))).toBe('Companion profile $ must be UTF-8 JSON of at most 256 KiB');
    // Fewer code units than the limit, but three bytes each.
    expect(messageOf('"' + '汀'.repeat(90_000) + '"')).toBe('Companion profile $ must be UTF-8 JSON of at most 256 KiB');
    expect(messageOf(42 as unknown as string)).toBe('Companion profile $ must be UTF-8 JSON of at most 256 KiB');
    expect(messageOf('{"version": 1,')).toBe('Companion profile $ is not valid JSON');
  });

  it('reads 5.0 as an integer and refuses 1e999 everywhere', () => {
    const text = JSON.stringify(defaultCompanionProfile);
    expect(messageOf(text.replace('"comboCount":3', '"comboCount":3.0'))).toBe('valid');
    expect(messageOf(text.replace('"burstHz":6', '"burstHz":1e999'))).toBe(
      'Companion profile $.thresholds.burstHz must be a finite number between 0.5 and 80',
    );
    expect(messageOf(text.replace('"comboGapMs":650', '"comboGapMs":1e999'))).toBe(
      'Companion profile $.thresholds.comboGapMs must be an integer between 100 and 5000',
    );
  });

  it('names the last occurrence of a key twice in one object', () => {
    const text = JSON.stringify(defaultCompanionProfile);
    expect(messageOf(text.replace('"comboGapMs":650', '"comboGapMs":650,"comboGapMs":50'))).toBe(
      'Companion profile $.thresholds.comboGapMs must be an integer between 100 and 5000',
    );
  });

  it.each<[string, (p: Draft) => void, string]>([
    ['a documented example', (p) => (p.thresholds.comboGapMs = 50), '$.thresholds.comboGapMs must be an integer between 100 and 5000'],
    ['an unknown gesture', (p) => (p.rules[2].gesture = 'wave'), '$.rules[2].gesture must be one of still, nod, ear, spark'],
    ['an unknown key before a missing one', (p) => (p.persona.name = { 'zh-cn': '汀禾', en: 'Pemo' }), '$.persona.name.zh-cn is an unknown field'],
    ['a missing key', (p) => delete p.persona.voice.emoticons, '$.persona.voice.emoticons is required'],
    ['a non-object', (p) => (p.states.ack = []), '$.states.ack must be an object'],
    ['version 2', (p) => (p.version = 2), '$.version must be 1'],
    ['emoticons as text', (p) => (p.persona.voice.emoticons = 'false'), '$.persona.voice.emoticons must be a boolean'],
    ['a duplicate in from', (p) => (p.rules[0].from = ['offWall', 'offWall']), '$.rules[0].from contains a duplicate'],
    ['eight entries in from', (p) => (p.rules[2].from = ['offWall', ...WALL, 'ack']), '$.rules[2].from must contain between 1 and 7 entries'],
    ['an empty dialogue', (p) => (p.dialogue = []), '$.dialogue must contain between 1 and 1024 entries'],
    ['to of another kind', (p) => (p.rules[3].to = 'away'), '$.rules[3].to must be one of offWall, ready, ack, rhythm, focus, listening, resting, keep'],
    ['a bad identifier', (p) => (p.rules[0].id = 'arrive..settle'), '$.rules[0].id must be a short identifier containing letters, numbers, dots, underscores or hyphens'],
    ['a 65-character identifier', (p) => (p.dialogue[0].id = 'a'.repeat(65)), '$.dialogue[0].id must be a short identifier containing letters, numbers, dots, underscores or hyphens'],
    ['weight below range', (p) => (p.rules[0].weight = 0.0009), '$.rules[0].weight must be a finite number between 0.001 and 1000'],
    ['speed above range', (p) => (p.states.ready.speed = 3.01), '$.states.ready.speed must be a finite number between 0.25 and 3'],
    ['tap line quiet at the combo gap', (p) => (p.dialogue[9].minQuietMs = 650), 'valid'],
    ['tap line quiet past the combo gap', (p) => (p.dialogue[9].minQuietMs = 651), '$.dialogue[9].minQuietMs cannot be reached during scene tap'],
    ['pause line quiet below rest', (p) => (p.dialogue[45].minQuietMs = 5999), 'valid'],
    ['pause line quiet at rest', (p) => (p.dialogue[45].minQuietMs = 6000), '$.dialogue[45].minQuietMs cannot be reached during scene pause'],
    ['an idle rule from offWall that keeps', (p) => (p.rules[14].to = 'keep'), 'valid'],
    ['an idle rule from offWall to ready', (p) => (p.rules[14].to = 'ready'), '$.rules[14] may change wall attachment only on arrival or departure'],
    ['a tap rule to offWall', (p) => (p.rules[2].to = 'offWall'), '$.rules[2] may change wall attachment only on arrival or departure'],
    ['an arrive rule that keeps', (p) => (p.rules[0].to = 'keep'), '$.rules[0] must enter a wall state from offWall on arrival'],
    ['an arrive rule from a wall state', (p) => (p.rules[1].from = ['offWall', 'ready']), '$.rules[1] must enter a wall state from offWall on arrival'],
    ['a leave rule without resting', (p) => (p.rules[22].from = ['offWall', ...WALL]), '$.rules[22] must leave a wall state for offWall'],
    ['still held for 0 ms', (p) => (p.rules[8].durationMs = 0), 'valid'],
    ['a nod held for 0 ms', (p) => (p.rules[1].durationMs = 0), '$.rules[1].durationMs must allow time for the gesture'],
    ['a silent shadowed rule', (p) => Object.assign(p.rules[9], { priority: 79, speakChance: 0 }), '$.rules contains permanently shadowed reaction sustain.breathe'],
    ['a speaking calm rule under a focused one', (p) => Object.assign(p.rules[9], { priority: 79, speakChance: 0.1 }), 'valid'],
    ['a scene without rules', (p) => p.rules.splice(20, 2), '$.rules requires a reaction for scene night'],
    ['both arrivals to ack', (p) => (p.rules[0].to = p.rules[1].to = 'ack'), '$.rules cannot reach state ready from offWall'],
    ['no leave from resting', (p) => [22, 23].forEach((i) => (p.rules[i].from = WALL.slice(0, 5))), '$.rules cannot leave wall state resting'],
    ['the same text in two scenes', (p) => (p.dialogue[9].text = { ...p.dialogue[0].text }), 'valid'],
    ['the same text under another id after trim and NFC', (p) => {
      p.dialogue[0].text.en = 'Café';
      p.dialogue[1].text.en = ' Cafe\u0301 ';
    }, '$.dialogue[1].text.en duplicates an existing line in arrive'],
    ['texts differing in case only', (p) => {
      p.dialogue[0].text.en = 'Café';
      p.dialogue[1].text.en = 'café';
    }, 'valid'],
    ['a line id equal to a rule id', (p) => (p.dialogue[0].id = 'arrive.settle'), '$.rules / $.dialogue contains duplicate ID arrive.settle'],
    ['a catchphrase over maxChars', (p) => (p.persona.voice.catchphrase.en = 'x'.repeat(89)), '$.persona.voice.catchphrase.en exceeds maxChars'],
    ['no night lines', (p) => (p.dialogue = p.dialogue.filter((l: Draft) => l.scenes[0] !== 'night')), '$.dialogue requires dialogue for scene night'],
    ['no calm night lines', (p) => (p.dialogue = p.dialogue.filter((l: Draft) => !(l.scenes[0] === 'night' && l.emotions[0] === 'calm'))), '$.dialogue has no matching line for reaction night.glow'],
    ['a line with an emotion its scene lacks', (p) => (p.dialogue[0].emotions = ['sleepy']), '$.dialogue[0].scenes has no reaction matching the line\'s emotions in arrive'],
    ['a line with one unmatched emotion', (p) => (p.dialogue[0].emotions = ['calm', 'sleepy']), '$.dialogue[0].emotions has no matching reaction for sleepy'],
    ['maxChars zh-CN 20', (p) => (p.persona.voice.maxChars['zh-CN'] = 20), '$.dialogue[6].text.zh-CN exceeds persona.voice.maxChars'],
    ['maxChars zh-CN 3', (p) => (p.persona.voice.maxChars['zh-CN'] = 3), '$.persona.voice.maxChars.zh-CN must be an integer between 4 and 160'],
    ['night 22 to 6', (p) => Object.assign(p.thresholds, { nightStart: 22, nightEnd: 6 }), 'valid'],
    ['night 6 to 22', (p) => Object.assign(p.thresholds, { nightStart: 6, nightEnd: 22 }), 'valid'],
    ['night of equal hours', (p) => Object.assign(p.thresholds, { nightStart: 6, nightEnd: 6 }), '$.thresholds.nightEnd must differ from nightStart'],
    ['listening before the combo gap', (p) => (p.thresholds.listenMs = 650), '$.thresholds requires comboGapMs < listenMs < restMs < idleMs < longIdleMs'],
    ['sustain within the combo gap', (p) => (p.thresholds.sustainMs = 1000) && (p.thresholds.comboGapMs = 1000) && (p.thresholds.listenMs = 1500), '$.thresholds.sustainMs must exceed the combo gap'],
    ['a break reset as long as the break', (p) => (p.thresholds.breakResetMs = 2_700_000), '$.thresholds.breakResetMs must be shorter than breakMs'],
  ])('%s', (_name, change, expected) => {
    expect(check(change)).toBe(expected === 'valid' ? 'valid' : `Companion profile ${expected}`);
  });

  const plain = (cap: number) => `must be a nonempty single line of plain text up to ${cap} characters without URLs or markup`;
  it.each<[string, string]>([
    ['Profile: a fox on the ledge', 'valid'],
    ['Notes // two slashes between spaces', 'valid'],
    ['I <3 this ledge', 'valid'],
    ['Pemo // OPS', 'valid'],
    ['File: notes', plain(512)],
    ['see //ledge', plain(512)],
    ['a <b> tag', plain(512)],
    ['a </i> closing tag', plain(512)],
    ['tab\there', plain(512)],
    ['line\u2028break', plain(512)],
    ['go to https://example.org', plain(512)],
    ['x+y.z://host', plain(512)],
    ['JavaScript:alert', plain(512)],
    ['visit WWW.example', plain(512)],
    ['   ', plain(512)],
    ['x'.repeat(513), plain(512)],
    ['🦊'.repeat(512), 'valid'],
    ['<B>bold</B> markup', plain(512)],
    ['HTTPS://Example.org', plain(512)],
    ['next\u0085line', plain(512)],
    ['rub\u007fout', plain(512)],
    ['no\u00a0break space', 'valid'],
    ['<\u017f> has no ASCII letter', 'valid'],
  ])('role text %j', (text, expected) => {
    const message = check((p) => (p.persona.role.en = text));
    expect(message).toBe(expected === 'valid' ? 'valid' : `Companion profile $.persona.role.en ${expected}`);
  });
});
