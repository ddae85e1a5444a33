import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { appendPreservedConstraints, missingTokens, preprocess } from './preprocess';

interface FixtureCase {
  name: string;
  input: string;
  triageMode: string;
  expect: Record<string, unknown>;
}

const fixture = JSON.parse(
  readFileSync(resolve(__dirname, '../../../tests/fixtures/prompt_preprocess_cases.json'), 'utf8'),
) as { cases: FixtureCase[] };

describe('preprocess decides as the desktop engine does (shared fixture)', () => {
  it.each(fixture.cases.map((c) => [c.name, c] as const))('%s', (_name, fixtureCase) => {
    const result = preprocess(fixtureCase.input, fixtureCase.triageMode) as unknown as Record<string, unknown>;
    for (const [key, value] of Object.entries(fixtureCase.expect)) {
      if (key === 'chaosScore') expect(result.chaosScore).toBeCloseTo(value as number, 2);
      else expect(result[key], key).toEqual(value);
    }
  });
});

describe('preprocess edge cases', () => {
  it.each([
    ['crlf and lone cr', 'a\r\nb\rc', 'a\nb\nc'],
    ['zero-width and bom vanish', '\uFEFFab\u200Bc\u200Dd', 'abcd'],
    ['cr before crlf and a control between cr and lf', 'a\r\r\nb\r\u0000\nc', 'a\n\nb\n\nc'],
    ['tab kept, other controls and delete dropped', 'a\tb\u0001\u000B\u000C\u001F\u007Fc\u200Cd', 'a\tbcd'],
    ['five blanks become two', 'a\n\n\n\n\n\nb', 'a\n\n\nb'],
    ['blanks inside a fence stay', 'x\n```\n\n\n\n\ny\n```', 'x\n```\n\n\n\n\ny\n```'],
    ['glued fence is split and what follows is fenced', 'see this:```ts\n\n\n\n\nconst a = 1;\n```', 'see this:\n```ts\n\n\n\n\nconst a = 1;\n```'],
    ['no text', '', ''],
  ])('%s', (_name, raw, lossless) => {
    expect(preprocess(raw).losslessText).toBe(lossless);
  });

  it('flag-and-value pairs and a switch yield exactly three tokens', () => {
    expect(preprocess('一只猫 --ar 16:9 --v 6.1 --tile').mustKeepTokens).toEqual(['--ar 16:9', '--v 6.1', '--tile']);
  });

  it.each([
    ['status code kept, bare line number not', 'error 404 on line 37 again', ['404']],
    ['JSON and Rust are never tokens', 'use JSON and Rust here please', []],
    ['file and multi-segment path', 'edit web/src/app.tsx and /usr/local/bin now', ['web/src/app.tsx', '/usr/local/bin']],
    ['duplicates differ only by case', 'userName then USERNAME and username', ['userName']],
    ['chinese duration joined', '视频时长 5 秒，帧率 24fps', ['24fps', '5秒']],
    ['option with equals value', 'run with --seed=42 please', ['--seed 42']],
  ])('%s', (_name, raw, tokens) => {
    expect(preprocess(raw as string).mustKeepTokens).toEqual(tokens);
  });

  it('stops at sixteen tokens', () => {
    const raw = Array.from({ length: 30 }, (_, i) => `file_${i}.ts`).join(' ');
    expect(preprocess(raw).mustKeepTokens).toHaveLength(16);
  });

  it('an input of 4001 characters is oversized and never triaged, even when forced', () => {
    const raw = '不对改成'.padEnd(4001, '字');
    const result = preprocess(raw, 'on');
    expect(result.exemptReason).toBe('oversized');
    expect(result.enableInlineTriage).toBe(false);
  });

  it('a short request with a self-correction scores 0.6 and is triaged automatically', () => {
    const result = preprocess('帮我写一个周报模板给团队用不对改成月报模板吧谢谢你啦好的', 'auto');
    expect(result.exemptReason).toBeNull();
    expect(result.chaosScore).toBe(0.6);
    expect(result.enableInlineTriage).toBe(true);
  });

  it.each([
    ['on, 11 characters', '12345678901', 'on', false],
    ['on, 12 characters (short but forced)', '123456789012 abc', 'on', true],
    ['off beats a self-correction', '帮我写一个周报模板给团队用不对改成月报模板吧谢谢你啦好的', 'off', false],
  ])('triage mode %s', (_name, raw, mode, triage) => {
    expect(preprocess(raw, mode).enableInlineTriage).toBe(triage);
  });
});

describe('missingTokens (fidelity audit)', () => {
  it.each([
    ['camel case written lower case counts as present', ['userName'], 'set username now', []],
    ['two blanks between flag and value count as present', ['--ar 16:9'], 'cat --ar  16:9', []],
    ['absent token is reported in order', ['b.ts', 'a.ts'], 'nothing here', ['b.ts', 'a.ts']],
    ['blank output misses nothing', ['a.ts'], '   ', []],
    ['no tokens', [], 'text', []],
  ])('%s', (_name, tokens, output, missing) => {
    expect(missingTokens(tokens, output)).toEqual(missing);
  });
});

describe('appendPreservedConstraints', () => {
  it.each([
    ['flags and rest after prose without a stop', 'a cat on a roof', ['cat.png', '--ar 16:9', '--tile'], true, 'a cat on a roof, cat.png --ar 16:9 --tile'],
    ['rest after a sentence end gets a blank', 'a cat.  ', ['cat.png'], true, 'a cat. cat.png'],
    ['only flags', '猫。', ['--v 6'], false, '猫。 --v 6'],
    ['chinese stop', '一只猫。', ['a.ts', 'b.ts'], false, '一只猫。 a.ts, b.ts'],
    [
      'heading present: english section',
      '# Role\nx',
      ['a.ts', '--v 6'],
      true,
      '# Role\nx\n\n# Preserved Hard Constraints\n- Strictly preserve and honor these exact identifiers, flags, paths, and metrics from the raw request without renaming or altering them: `a.ts`, `--v 6`.',
    ],
    [
      'heading present: chinese section',
      '# 角色设定\nx',
      ['a.ts', 'b.ts'],
      false,
      '# 角色设定\nx\n\n# 补充硬性约束（源自原始输入）\n- 执行时请严格保留并对齐以下源自原始输入的专有标识符、路径参数与量化指标，禁止擅自改名或省略：`a.ts`、`b.ts`。',
    ],
    [
      'section already there: one more bullet',
      '# Role\nx\n\n# Preserved Hard Constraints\n- old',
      ['a.ts'],
      true,
      '# Role\nx\n\n# Preserved Hard Constraints\n- old\n- `a.ts`',
    ],
  ])('%s', (_name, output, tokens, english, expected) => {
    expect(appendPreservedConstraints(output as string, tokens as string[], english as boolean)).toBe(expected);
  });
});
