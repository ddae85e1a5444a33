import { describe, expect, it } from 'vitest';
import { assembleCompanionConfig, getCompanionBundleOrDefault, lineLengthClass } from './companionAssembly';
import { CompanionProfileError } from './companionValidator';
import { defaultCompanionProfile } from './defaultCompanionProfile';
import type { CompanionSnapshot } from '../host/records';

const NOW = new Date(2026, 11, 15, 9, 0);
const snapshot = (extra: Partial<CompanionSnapshot> = {}): CompanionSnapshot => ({
  stamp: 's', customOverlay: null, legacyOverride: null, externalPacks: [], configDir: 'x', ...extra,
});
const assemble = (overlay: object, extra: { skin?: string; snapshot?: Partial<CompanionSnapshot> } = {}) =>
  assembleCompanionConfig({ now: NOW, activeSkin: extra.skin, snapshot: snapshot({ customOverlay: JSON.stringify(overlay), ...extra.snapshot }) });
const rule = (bundle: ReturnType<typeof assemble>, id: string) => bundle.config.rules.find((r) => r.id === id)!;
const pack = (id: string, dialogue: object[]) => ({ filename: `${id}.pemopack.json`, content: JSON.stringify({ format: 'pemopack-v1', id, dialogue }) });

describe('assembleCompanionConfig', () => {
  it('assembles fox_gentle from nothing: built-in lines, weighted rules', () => {
    const bundle = assembleCompanionConfig({ now: NOW });
    expect(bundle.legacyRawOverride).toBe(false);
    expect(bundle.config.dialogue.map((l) => l.id)).toEqual(defaultCompanionProfile.dialogue.map((l) => l.id));
    expect(rule(bundle, 'arrive.settle').weight).toBe(7.8);
  });

  it('uses a legacy whole profile only while no overlay exists', () => {
    const legacy = JSON.stringify({ ...defaultCompanionProfile, persona: { ...defaultCompanionProfile.persona, baseline: 'sleepy' } });
    const old = assembleCompanionConfig({ now: NOW, snapshot: snapshot({ legacyOverride: legacy }) });
    expect([old.legacyRawOverride, old.config.persona.baseline]).toEqual([true, 'sleepy']);
    const withOverlay = assembleCompanionConfig({ now: NOW, snapshot: snapshot({ legacyOverride: legacy, customOverlay: '{}' }) });
    expect([withOverlay.legacyRawOverride, withOverlay.config.persona.baseline]).toEqual([false, 'calm']);
    expect(() => assembleCompanionConfig({ snapshot: snapshot({ legacyOverride: '{}' }) })).toThrow(CompanionProfileError);
  });

  it('lists the files the back end could not use among the problems, and runs on without them', () => {
    const problems = [
      { file: 'companion.custom.json', reason: 'companion file is not a regular file within the size limit' },
      { file: 'packs/big.pemopack.json', reason: 'invalid UTF-8 sequence at byte 3' },
    ];
    const listed = problems.map((p) => ({ source: p.file, reason: p.reason }));
    const plain = assembleCompanionConfig({ now: NOW, snapshot: snapshot({ fileProblems: problems }) });
    expect(plain.quarantined).toEqual(listed);
    expect(plain.config.dialogue.map((l) => l.id)).toEqual(defaultCompanionProfile.dialogue.map((l) => l.id));
    const legacy = JSON.stringify({ ...defaultCompanionProfile, persona: { ...defaultCompanionProfile.persona, baseline: 'sleepy' } });
    const withLegacy = assembleCompanionConfig({ now: NOW, snapshot: snapshot({ legacyOverride: legacy, fileProblems: problems }) });
    expect([withLegacy.legacyRawOverride, withLegacy.quarantined]).toEqual([true, listed]);
  });

  it('puts the skin pack first after pinned lines, unless the collection is on', () => {
    const qingci = assemble({ pinnedLines: [{ id: 'pin.a', text: '我的一句话' }] }, { skin: 'qingci' });
    expect(qingci.config.dialogue.slice(0, 5).map((l) => l.id)).toEqual(['pin.a', 'pack.qingci.01', 'pack.qingci.02', 'pack.qingci.03', 'pack.qingci.04']);
    const collection = assemble({ activePackIds: ['pack.guochao_elegance'] }, { skin: 'qingci' });
    const ids = collection.config.dialogue.map((l) => l.id);
    expect(ids.filter((id) => id.includes('qingci'))).toEqual(['guochao.pack.qingci.01', 'guochao.pack.qingci.02', 'guochao.pack.qingci.03', 'guochao.pack.qingci.04']);
    expect(assemble({ skinToneLinkEnabled: false }, { skin: 'qingci' }).config.dialogue.some((l) => l.id.includes('qingci'))).toBe(false);
  });

  it('drops a pack line repeating a pinned text in that scene only', () => {
    const overlay = { pinnedLines: [{ id: 'pin.a', text: 'Same words', scenes: ['tap'] }], activePackIds: ['pack.p'] };
    const bundle = assemble(overlay, {
      snapshot: { externalPacks: [pack('pack.p', [
        { id: 'p.one', scenes: ['tap', 'run'], emotions: ['calm', 'playful'], text: 'Same words' },
        { id: 'p.two', scenes: ['tap'], emotions: ['calm'], text: 'Same words' },
      ])] },
    });
    expect(bundle.config.dialogue.find((l) => l.id === 'p.one')?.scenes).toEqual(['run']);
    expect(bundle.config.dialogue.some((l) => l.id === 'p.two')).toBe(false);
    expect(bundle.quarantined).toEqual([]);
  });

  it('renames a repeated id with _2 and reports a pack line with a URL', () => {
    const packs = [
      pack('pack.a', [{ id: 'same.id', scenes: ['tap'], emotions: ['calm'], text: 'first' }]),
      pack('pack.b', [{ id: 'same.id', scenes: ['tap'], emotions: ['calm'], text: 'second' }, { id: 'bad', scenes: ['tap'], emotions: ['calm'], text: 'go http://x.y' }]),
    ];
    const bundle = assemble({ activePackIds: ['pack.a', 'pack.b'] }, { snapshot: { externalPacks: packs } });
    expect(bundle.config.dialogue.slice(0, 2).map((l) => [l.id, l.text.en])).toEqual([['same.id', 'first'], ['same.id_2', 'second']]);
    expect(bundle.quarantined).toEqual([{ source: 'pack.b', entryId: 'bad', reason: 'invalid plain text or exceeds 160/320 chars' }]);
  });

  it('brings back a muted line when its scene would be left without words', () => {
    const nightIds = defaultCompanionProfile.dialogue.filter((l) => l.scenes[0] === 'night').map((l) => l.id);
    const bundle = assemble({ mutedLineIds: nightIds });
    const night = bundle.config.dialogue.filter((l) => l.scenes.includes('night'));
    expect(night.map((l) => l.id)).toEqual(['line.night.moon', 'line.night.low']);
  });

  it.each([
    ['silent', { speechGapMs: 45_000, maxSpeechPerMinute: 1, breakMs: 3_600_000 }, { 'tap.answer': 0.13, 'run.count': 0, 'break.breathe': 1 }],
    ['lively', { speechGapMs: 10_000, maxSpeechPerMinute: 4 }, { 'arrive.peek': 1, 'tap.answer': 0.176, 'break.breathe': 1 }],
  ])('tempo %s', (tempoMode, thresholds, chances) => {
    const bundle = assemble({ tempoMode });
    expect(bundle.config.thresholds).toMatchObject(thresholds);
    for (const [id, chance] of Object.entries(chances)) expect(rule(bundle, id).speakChance).toBe(chance);
  });

  it('mutes for exactly as long as muteUntilMs lies ahead', () => {
    expect(assemble({ muteUntilMs: NOW.getTime() + 1 }).config.thresholds.maxSpeechPerMinute).toBe(0);
    expect(assemble({ muteUntilMs: NOW.getTime() }).config.thresholds.maxSpeechPerMinute).toBe(2);
  });

  it('turns emoticons on for a pinned smiley, and stars a line by 1.5', () => {
    expect(assemble({ pinnedLines: [{ text: 'Hi :-)' }] }).config.persona.voice.emoticons).toBe(true);
    expect(assemble({ pinnedLines: [{ text: 'Hi there' }] }).config.persona.voice.emoticons).toBe(false);
    const starred = assemble({ activePackIds: ['pack.coder_shield'], starredLineIds: ['pack.coder.01'] });
    expect(starred.config.dialogue.find((l) => l.id === 'pack.coder.01')?.weight).toBe(2.025);
  });

  it('caps a quiet time to what each scene can reach', () => {
    const quietFor = (scenes: string[]) =>
      assemble({ activePackIds: ['pack.q'] }, {
        snapshot: { externalPacks: [pack('pack.q', [{ id: 'q.line', scenes, emotions: ['calm', 'curious'], text: 'Quiet now', minQuietMs: 20_000 }])] },
      }).config.dialogue[0].minQuietMs;
    expect(quietFor(['tap', 'idle'])).toBe(650);
    expect(quietFor(['idle'])).toBe(20_000);
  });

  it('gives a playful break_care pinned line the break emotion', () => {
    const line = assemble({ pinnedLines: [{ text: 'Stretch!', timingGroup: 'break_care', emotion: 'playful' }] }).config.dialogue[0];
    expect([line.scenes, line.emotions]).toEqual([['break'], ['caring']]);
  });

  it('applies sliders, a custom preset and overrides to the persona', () => {
    const bundle = assemble({
      activePresetId: 'mine',
      customPresets: [{ id: 'mine', basePresetId: 'lazy_nightowl', name: '夜宵', sliders: { sharpness: -0.55, liveliness: -0.45, verbosity: 0.2 } }],
      overrides: { catchphrase: '晚安' },
    });
    expect(bundle.config.persona.name).toEqual({ 'zh-CN': '夜宵', en: '夜宵' });
    expect(bundle.config.persona.voice.catchphrase).toEqual({ 'zh-CN': '晚安', en: '晚安' });
    expect(bundle.config.persona.traits.warmth).toBe(0.88);
    expect(rule(bundle, 'night.hush').weight).toBe(7.25);
    const shifted = assemble({ overrides: { sliders: { sharpness: 1, liveliness: -0.35, verbosity: 0 } } });
    expect(shifted.config.persona.traits.warmth).toBeCloseTo(0.84 - 0.28 * 1.6);
  });

  it('classes lengths by code points', () => {
    expect(['一二三四五六七八九十一', '一二三四五六七八九十一二', 'x'.repeat(22)].map(lineLengthClass)).toEqual(['short', 'medium', 'long']);
  });

  it('offers the built-in bundle before any assembly', () => {
    expect(getCompanionBundleOrDefault().config).toBe(defaultCompanionProfile);
  });
});
