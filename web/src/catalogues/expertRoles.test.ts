import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installMemoryStorage, removeStorage } from '../testing/memoryStorage';
import {
  buildCustomRole,
  CUSTOM_ROLES_KEY,
  EXPERT_ROLES,
  expertRoleLabel,
  expertRoleSpec,
  expertRoleTitle,
  findExpertRole,
  hexToRgba,
  LEGACY_CUSTOM_ROLES_KEY,
  listExpertRoles,
  loadCustomRoles,
  matchExpertRole,
  saveCustomRoles,
} from './expertRoles';

beforeEach(() => installMemoryStorage());
afterEach(() => {
  removeStorage();
  vi.useRealTimers();
});

const role = (id: string) => EXPERT_ROLES.find((r) => r.id === id)!;

describe('built-in roles', () => {
  it('are the nine roles in role-bar order with their accents and keyword counts', () => {
    expect(EXPERT_ROLES.map((r) => [r.id, r.keywords.length])).toEqual([
      ['software_architect', 47], ['product_manager', 19], ['research_analyst', 19], ['official_document', 51],
      ['copywriting_strategist', 30], ['image_generator', 95], ['video_generator', 76], ['visual_director', 28],
      ['general_structurer', 0],
    ]);
    expect(role('software_architect').accentSoftBg).toBe('rgba(14, 165, 233, 0.13)');
    expect(role('software_architect').accentBorder).toBe('rgba(14, 165, 233, 0.48)');
    expect(role('copywriting_strategist').accentSoftBg).toBe('rgba(245, 158, 11, 0.14)');
    expect(role('copywriting_strategist').accentBorder).toBe('rgba(245, 158, 11, 0.5)');
    expect(EXPERT_ROLES.flatMap((r) => r.keywords).every((k) => k === k.toLowerCase())).toBe(true);
    expect(role('image_generator').roleSystemSpecEn).toContain('"You are a..." conversational wrappers');
  });
});

describe('matchExpertRole', () => {
  const cad = buildCustomRole({ id: 'custom_1', name: '图纸助手', keywordsRaw: 'cad' });
  it.each([
    ['   \n ', [], 'general_structurer'],
    ['帮我写一个 react 组件', [], 'software_architect'],
    ['cad 图纸里的 bug', [cad], 'custom_1'],
    ['cad 图纸里的 bug', [], 'software_architect'],
    ['写一段没有关键词的话', [], 'general_structurer'],
    ['做一份 prd', [], 'product_manager'],
    ['data report', [], 'research_analyst'],
    // product_manager and research_analyst score 1 each: the earlier wins.
    ['产品 数据', [], 'product_manager'],
    ['BUG BUG BUG 产品 需求', [], 'product_manager'],
    ['mj --ar 16:9', [], 'image_generator'],
    ['mj --ar16:9', [], 'image_generator'],
  ])('%j with %j custom roles → %s', (input, custom, expected) => {
    expect(matchExpertRole(input, custom).id).toBe(expected);
  });

  it('counts a keyword once however often it occurs, and the first custom role wins a tie', () => {
    const a = buildCustomRole({ id: 'custom_a', name: 'A', keywordsRaw: 'x' });
    const b = buildCustomRole({ id: 'custom_b', name: 'B', keywordsRaw: 'x y' });
    expect(matchExpertRole('x x x x', [a, b]).id).toBe('custom_a');
    expect(matchExpertRole('x y', [a, b]).id).toBe('custom_b');
  });

  it('reads the custom roles from storage when none are given', () => {
    saveCustomRoles([cad]);
    expect(matchExpertRole('cad')).toMatchObject({ id: 'custom_1' });
  });
});

describe('custom roles', () => {
  it('puts the cleaned name first among the keywords and labels with the whole short name', () => {
    const r = buildCustomRole({ name: ' 硬件结构专家 ', keywordsRaw: 'PCB，外壳、 Screws,,  硬件结构' });
    expect(r.keywords).toEqual(['pcb', '外壳', 'screws', '硬件结构']);
    const fresh = buildCustomRole({ name: '硬件结构专家', keywordsRaw: '' });
    expect(fresh.keywords).toEqual(['硬件结构']);
    expect([fresh.labelZh, fresh.labelEn, fresh.roleTitleZh, fresh.roleTitleEn]).toEqual(Array(4).fill('硬件结构专家'));
    expect(fresh.customRules).toBe('以资深「硬件结构专家」的专业标准，明确任务背景、核心目标、关键约束与结构化输出要求。');
    expect(fresh.accentHex).toBe('#EC4899');
    expect(fresh.accentSoftBg).toBe('rgba(236, 72, 153, 0.14)');
    expect(fresh.isCustom).toBe(true);
  });

  it('gives new roles a time-based id and keeps an edited role\'s id', () => {
    vi.useFakeTimers({ now: 1_234, toFake: ['Date'] });
    expect(buildCustomRole({ name: 'x' }).id).toBe('custom_1234');
    expect(buildCustomRole({ id: 'custom_9', name: 'x' }).id).toBe('custom_9');
  });

  it('cuts labels at 8 and 12 UTF-16 units without splitting a surrogate pair', () => {
    const r = buildCustomRole({ name: '一二三四五六七😀八九十一' });
    expect(r.labelZh).toBe('一二三四五六七');
    expect(r.labelEn).toBe('一二三四五六七😀八九十');
    expect(buildCustomRole({ name: 'abcdefghijk😀z' }).labelEn).toBe('abcdefghijk');
    const latin = buildCustomRole({ name: 'abcdefghijklmnop' });
    expect([latin.labelZh, latin.labelEn]).toEqual(['abcdefgh', 'abcdefghijkl']);
  });

  it.each([
    ['#abc', '#abc'],
    ['#A1B2C3', '#A1B2C3'],
    ['red;x:url(y)', '#EC4899'],
    ['#12345', '#EC4899'],
    ['0EA5E9', '#EC4899'],
    [undefined, '#EC4899'],
  ])('a stored accent %j is used as %j', (accent, kept) => {
    localStorage.setItem(CUSTOM_ROLES_KEY, JSON.stringify([{ id: 'custom_1', accentHex: accent, keywords: ['k', 3] }]));
    const [r] = loadCustomRoles();
    expect(r.accentHex).toBe(kept);
    expect(r.accentBorder).toBe(hexToRgba(kept, 0.5));
    expect(r.keywords).toEqual(['k']);
    expect(buildCustomRole({ name: 'n', accentHex: accent }).accentHex).toBe(kept);
  });

  it('migrates a first-version list once, cleaning the names', () => {
    vi.useFakeTimers({ now: 77, toFake: ['Date'] });
    localStorage.setItem(LEGACY_CUSTOM_ROLES_KEY, JSON.stringify([
      { shortLabel: '代码提示詞', id: 'custom_5', accentHex: '#F97316', customRules: '只写测试', keywords: ['jest'] },
      { fullTitle: '編輯師' },
      'not a record',
    ]));
    const roles = loadCustomRoles();
    expect(roles.map((r) => [r.id, r.roleTitleZh, r.customRules, r.accentHex, r.keywords])).toEqual([
      ['custom_5', '代码', '只写测试', '#F97316', ['jest']],
      ['custom_77', '自定义专家', '以该领域资深专家视角细化任务目标、执行步骤、边界条件与输出结构。', '#EC4899', []],
      ['custom_77', '自定义专家', '以该领域资深专家视角细化任务目标、执行步骤、边界条件与输出结构。', '#EC4899', []],
    ]);
    expect(JSON.parse(localStorage.getItem(CUSTOM_ROLES_KEY)!)).toHaveLength(3);
    expect(localStorage.getItem(LEGACY_CUSTOM_ROLES_KEY)).not.toBeNull();
  });

  it('reads an empty list from damaged storage or no storage', () => {
    localStorage.setItem(CUSTOM_ROLES_KEY, '[broken');
    expect(loadCustomRoles()).toEqual([]);
    removeStorage();
    expect(loadCustomRoles()).toEqual([]);
    expect(() => saveCustomRoles([])).not.toThrow();
  });
});

describe('lookups and texts', () => {
  const custom = buildCustomRole({ id: 'custom_3', name: 'Legal', customRules: 'Cite the clause.' });
  it('finds built-in, then custom, else the general role', () => {
    expect(findExpertRole('visual_director', [custom]).id).toBe('visual_director');
    expect(findExpertRole('custom_3', [custom]).id).toBe('custom_3');
    expect(findExpertRole('custom_404', [custom]).id).toBe('general_structurer');
    expect(listExpertRoles([custom]).map((r) => r.id).slice(8)).toEqual(['general_structurer', 'custom_3']);
  });

  it('gives labels, titles and specifications by locale, wrapping custom rules', () => {
    const architect = role('software_architect');
    expect([expertRoleLabel(architect, 'en'), expertRoleLabel(architect, 'zh-CN'), expertRoleLabel(architect, 'fr')])
      .toEqual(['Code & Arch', '架构编程', '架构编程']);
    expect(expertRoleTitle(architect, 'en')).toBe('Principal Software Architect & Full-Stack Engineer');
    expect(expertRoleSpec(architect, 'zh-CN')).toBe(architect.roleSystemSpecZh);
    expect(expertRoleSpec(custom, 'en')).toBe('Assign the target AI the role of "Legal" and apply these domain optimization guidelines: Cite the clause.');
    expect(expertRoleSpec(custom, 'zh-CN')).toBe('赋予目标 AI「Legal」的专业角色设定，并严格遵循以下专属优化准则重构提示词：Cite the clause.');
  });
});

describe('hexToRgba', () => {
  it.each([
    ['#0ea5e9', 0.13, 'rgba(14, 165, 233, 0.13)'],
    ['  #abc ', 0.5, hexToRgba('#aabbcc', 0.5)],
    ['#F0F', 1, 'rgba(255, 0, 255, 1)'],
    ['#12', 0.5, 'rgba(18, 0, 0, 0.5)'],
    ['#1234567', 0.5, 'rgba(18, 52, 86, 0.5)'],
    ['purple', 0.48, 'rgba(56, 189, 248, 0.48)'],
    ['red;x:url(y)', 0.14, 'rgba(56, 189, 248, 0.14)'],
  ])('%j at %s → %s', (colour, alpha, expected) => {
    expect(hexToRgba(colour, alpha)).toBe(expected);
  });
});
