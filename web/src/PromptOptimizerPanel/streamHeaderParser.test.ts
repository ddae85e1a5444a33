import { describe, expect, it } from 'vitest';
import { StreamHeaderParser, parseRoleDirective, parseTriageDirective, type RoleDirective, type TriageDirective } from './streamHeaderParser';

function run(pieces: readonly string[], autoRole: boolean, triage: boolean) {
  const roles: RoleDirective[] = [];
  const triages: TriageDirective[] = [];
  const parser = new StreamHeaderParser('software_architect', autoRole, triage, {
    onRole: (r) => roles.push(r),
    onTriage: (t) => triages.push(t),
  });
  for (const piece of pieces) parser.feed(piece);
  parser.finish();
  return { roles, triages, body: parser.body, effectiveRoleId: parser.effectiveRoleId };
}

const ANSWERS: Array<[string, string, boolean, boolean]> = [
  ['role, triage, body', '@role:image_generator|光影摄影师\n@triage:画一只猫|无\n一只橘猫坐在屋顶\nNegative Prompt: blur', true, true],
  ['role then body', '@role:software_architect|Principal Engineer\n\n# Role\nYou are an architect.\n# Task\nDo it.', true, false],
  ['triage only, ambiguities kept', '@triage:写周报模板|周期未定\n# 角色设定\n你是一位助理', false, true],
  ['no directives at all', '# Role\nA long enough body that is not a directive at all', true, true],
  ['blank lines before the directives', '\n\n@role:|\n@triage:intent only\nbody text here', true, true],
];

describe('stream header parser', () => {
  it.each(ANSWERS)('%s: whole answer', (_name, answer, autoRole, triage) => {
    const whole = run([answer], autoRole, triage);
    expect(whole.body.trim()).not.toMatch(/^@/);
  });

  it('reads the role, the triage and the body of a generator answer', () => {
    const result = run([ANSWERS[0][1]], true, true);
    expect(result.roles).toEqual([{ id: 'image_generator', title: '光影摄影师' }]);
    expect(result.triages).toEqual([{ intent: '画一只猫', ambiguities: null }]);
    expect(result.body).toBe('一只橘猫坐在屋顶\nNegative Prompt: blur');
    expect(result.effectiveRoleId).toBe('image_generator');
  });

  it('an empty role id becomes the fallback role', () => {
    expect(run([ANSWERS[4][1]], true, true).roles).toEqual([{ id: 'general_structurer', title: '' }]);
  });

  it.each(ANSWERS)('%s: every 2-way split gives the same role, triage and body', (_name, answer, autoRole, triage) => {
    const whole = run([answer], autoRole, triage);
    const chars = Array.from(answer);
    for (let cut = 1; cut < chars.length; cut += 1) {
      expect(run([chars.slice(0, cut).join(''), chars.slice(cut).join('')], autoRole, triage)).toEqual(whole);
    }
  });

  it.each(ANSWERS)('%s: 100 random N-way splits give the same result', (_name, answer, autoRole, triage) => {
    const whole = run([answer], autoRole, triage);
    const chars = Array.from(answer);
    let seed = 20261217;
    const random = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
    for (let round = 0; round < 100; round += 1) {
      const pieces: string[] = [];
      let at = 0;
      while (at < chars.length) {
        const size = 1 + Math.floor(random() * 12);
        pieces.push(chars.slice(at, at + size).join(''));
        at += size;
      }
      expect(run(pieces, autoRole, triage)).toEqual(whole);
    }
  });

  it('8 characters not starting with "@" end the header before any line feed', () => {
    const parser = new StreamHeaderParser('x', true, true);
    parser.feed('  1234567');
    expect(parser.headerOpen).toBe(true);
    parser.feed('8');
    expect(parser.headerOpen).toBe(false);
    expect(parser.body).toBe('  12345678');
  });

  it('a run-on "@" line ends the header only past 220 characters, unchanged', () => {
    const parser = new StreamHeaderParser('x', true, false);
    const text = '@' + 'a'.repeat(219);
    parser.feed(text);
    expect(parser.headerOpen).toBe(true);
    parser.feed('b');
    expect(parser.headerOpen).toBe(false);
    expect(parser.body).toBe(text + 'b');
  });

  it('finishing: a pending triage line is reported, a role line dropped, other text kept', () => {
    expect(run(['@triage:only intent'], false, true).triages).toEqual([{ intent: 'only intent', ambiguities: null }]);
    expect(run(['@role:x|y'], true, false)).toMatchObject({ body: '' });
    expect(run(['@hi'], true, false).body).toBe('@hi');
  });
});

describe('directive lines', () => {
  it.each([
    ['@triage:做个表|无', { intent: '做个表', ambiguities: null }],
    ['@triage:做个表|N/A', { intent: '做个表', ambiguities: null }],
    ['@triage:做个表| — ', { intent: '做个表', ambiguities: null }],
    ['@triage:做个表|暂无', { intent: '做个表', ambiguities: null }],
    ['@triage:做个表|无法确定的周期', { intent: '做个表', ambiguities: '无法确定的周期' }],
    ['  @triage: plan  ', { intent: 'plan', ambiguities: null }],
    ['@triage: |x', null],
    ['@triage:   ', null],
    ['triage: x', null],
  ])('%j', (line, expected) => expect(parseTriageDirective(line)).toEqual(expected));
  it.each([
    ['@role:visual_director|Art Lead|extra', { id: 'visual_director', title: 'Art Lead' }],
    ['@role:x', { id: 'x', title: '' }],
    ['@role:', { id: 'general_structurer', title: '' }],
    ['role:x', null],
  ])('%j', (line, expected) => expect(parseRoleDirective(line)).toEqual(expected));
});
