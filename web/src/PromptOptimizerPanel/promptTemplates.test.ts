import { describe, expect, it } from 'vitest';
import { readPromptTexts } from '../../promptTexts';
import { TRIAGE_APPENDIX, protocolAppendix, removeLeadingFence, systemPrompt, userMessage } from './promptTemplates';
import { effectiveDepth, normaliseDepthMap, withDepth } from './thinkingDepth';

describe('depth map', () => {
  const map = normaliseDepthMap({ rigor: 'direct', visual_director: 'fast', official_document: 7 });
  it('keeps only depth values', () => expect(map).toEqual({ rigor: 'direct' }));
  it.each([
    ['software_architect', 'direct'],
    ['research_analyst', 'direct'],
    ['custom_1', 'direct'],
    ['visual_director', 'direct'],
    ['official_document', 'direct'],
  ])('%s resolves to %s', (role, depth) => expect(effectiveDepth(role, map)).toBe(depth));
  it('an override wins; an unknown override does not', () => {
    expect(effectiveDepth('software_architect', map, 'deep')).toBe('deep');
    expect(effectiveDepth('software_architect', map, 'auto')).toBe('direct');
  });
  it('deep set on one analytic role reaches every shared role but not the visual director', () => {
    const next = withDepth({}, 'research_analyst', 'deep');
    expect(effectiveDepth('software_architect', next)).toBe('deep');
    expect(effectiveDepth('product_manager', next)).toBe('deep');
    expect(effectiveDepth('visual_director', next)).toBe('direct');
  });
  it.each([null, 'x', [1], 3])('%j reads as an empty map', (value) => expect(normaliseDepthMap(value)).toEqual({}));
});

describe('shared texts come from the engine data files', () => {
  const texts = readPromptTexts();
  it.each([
    ['SYSTEM_PROMPT_ROLE_DIRECT', '你是「汀禾提示词专业重构引擎（Role-Driven AI Prompt Compiler）」。'],
    ['SYSTEM_PROMPT_ROLE_DEEP', '你是「汀禾提示词专业重构引擎（Role-Driven AI Prompt Compiler · 深度思辨模式）」。'],
    ['SYSTEM_PROMPT_IMAGE_DIRECT', '你是「汀禾 AI 生图提示词直投编译引擎（Direct-to-Diffusion Image Prompt Compiler）」。'],
    ['SYSTEM_PROMPT_IMAGE_DEEP', '你是「汀禾 AI 生图提示词直投编译引擎 · 大师光学精修模式」。'],
    ['SYSTEM_PROMPT_VIDEO_DIRECT', '你是「汀禾 AI 生视频提示词直投导演引擎（Direct-to-DiT Video Prompt Compiler）」。'],
    ['SYSTEM_PROMPT_VIDEO_DEEP', '你是「汀禾 AI 生视频提示词直投导演引擎 · 分秒级运镜精修模式」。'],
    ['SYSTEM_PROMPT_AUTO_DIRECT', '你是「汀禾提示词专业重构引擎（Role-Driven AI Prompt Compiler）」。'],
    ['SYSTEM_PROMPT_AUTO_DEEP', '你是「汀禾提示词专业重构引擎（Role-Driven AI Prompt Compiler · 深度思辨模式）」。'],
  ])('%s opens with its identity line', (name, identity) => {
    expect((texts[name] as string).split('\n')[0]).toBe(identity);
  });
  it('reads lists, joined literals and escapes', () => {
    expect(texts.kSelfCorrectionZh).toHaveLength(18);
    expect(texts.kStackTraceMarkers).toContain('traceback (most recent');
    expect((texts.kPreservedConstraintsEn as string[])[1]).toBe(
      'Strictly preserve and honor these exact identifiers, flags, paths, and metrics from the raw request without renaming or altering them: ',
    );
    expect(texts.kBuiltinProviderBaseUrl).toMatch(/^https:\/\//);
    expect(texts.kClauseDelimiters).toContain('\u3002');
  });
});

describe('system prompt selection', () => {
  it.each([
    [true, 'image_generator', false, '（Role-Driven AI Prompt Compiler）」。'],
    [true, 'software_architect', true, '深度思辨模式'],
    [false, 'image_generator', false, 'Direct-to-Diffusion'],
    [false, 'image_generator', true, '大师光学精修模式'],
    [false, 'video_generator', false, 'Direct-to-DiT'],
    [false, 'video_generator', true, '分秒级运镜精修模式'],
    [false, 'custom_9', false, '（Role-Driven AI Prompt Compiler）」。'],
  ])('auto %s, role %s, deep %s', (auto, role, deep, marker) => {
    const prompt = systemPrompt(auto, role, deep, false);
    expect(prompt.split('\n')[0]).toContain(marker);
    expect(prompt).not.toContain('内嵌草稿消噪');
  });
  it('the triage appendix closes the prompt when triage is on', () => {
    expect(systemPrompt(false, 'product_manager', true, true).endsWith(TRIAGE_APPENDIX)).toBe(true);
    expect(TRIAGE_APPENDIX.startsWith('\n\n### 【内嵌草稿消噪与零漂移铁律（严格执行）】\n')).toBe(true);
  });
});

describe('user message', () => {
  const base = {
    roleTitle: 'Architect',
    roleSpec: 'spec',
    candidates: [
      { id: 'a', title: 'A', spec: 'sa' },
      { id: 'b', title: 'B', spec: '' },
    ],
    cleanedInput: 'do it',
  };
  it.each([
    [true, false, false, ['x.ts', 'y.ts'], '【候选专业角色列表】：\n- a | A：sa\n- b: B\n\n【只读硬约束词表（严禁改名、纠错或遗漏）】：\n`x.ts`、`y.ts`\n\n【用户原始输入（第 1 行输出 @role:<角色ID>|<精准专家头衔>，第 2 行起按所选角色类型直接输出提示词正文）】：\ndo it'],
    [true, true, false, [], '【候选专业角色列表】：\n- a | A：sa\n- b: B\n\n【用户原始输入（第 1 行输出 @role:<角色ID>|<精准专家头衔>，第 2 行输出 @triage:<核心诉求>|<待澄清歧义或无>，第 3 行起按所选角色类型输出提示词正文）】：\ndo it'],
    [false, false, false, [], '【选定的专业角色】：Architect\n【角色赋能与优化准则】：spec\n\n【用户原始输入（请将其重构为直接发送给目标 AI 执行的专业提示词）】：\ndo it'],
    [false, false, true, [], '【选定的专业角色】：Architect\n【角色赋能与优化准则】：spec\n\n【用户原始输入（请直接将其编译为可一键投喂生图/生视频模型的纯净提示词（严禁输出 # 角色设定 等对话标题））】：\ndo it'],
    [false, true, true, [], '【选定的专业角色】：Architect\n【角色赋能与优化准则】：spec\n\n【用户原始输入（第 1 行输出 @triage:<核心诉求>|<待澄清歧义或无>，第 2 行起直接输出纯净生图/生视频提示词（严禁 # 角色设定 等标题））】：\ndo it'],
    [false, true, false, ['--v 6'], '【选定的专业角色】：Architect\n【角色赋能与优化准则】：spec\n\n【只读硬约束词表（严禁改名、纠错或遗漏）】：\n`--v 6`\n\n【用户原始输入（第 1 行输出 @triage:<核心诉求>|<待澄清歧义或无>，第 2 行起输出直接发送给目标 AI 执行的专业提示词）】：\ndo it'],
  ])('auto %s triage %s generator %s', (autoRole, inlineTriage, generatorRole, tokens, expected) => {
    expect(userMessage({ ...base, autoRole, inlineTriage, generatorRole, mustKeepTokens: tokens })).toBe(expected);
  });
});

describe('leading fence removal', () => {
  it.each([
    ['fenced with a language', '  ```markdown\n# Role\nx\n```  \n', '# Role\nx'],
    ['fence without closing', '```\nbody', 'body'],
    ['fence without a line feed stays', '```md', '```md'],
    ['plain text loses leading blanks only', '\n  # Role\n', '# Role\n'],
  ])('%s', (_name, text, expected) => expect(removeLeadingFence(text)).toBe(expected));
});

describe('protocol appendix', () => {
  it.each([
    ['english request and answer', 'Please refactor the loader module', '# Role\nExpert', 'software_architect', '\n\n# Execution & Alignment Protocol'],
    ['any ideograph makes it chinese', 'Please refactor the loader module', '# 角色设定', 'software_architect', '\n\n# 推进与决策协议'],
    ['eleven letters are not enough', 'abcdefghijk', '1', 'software_architect', '\n\n# 推进与决策协议'],
    ['generator role gets none', 'draw a cat on a roof', 'a cat', 'image_generator', null],
    ['a second copy is never added', 'refactor this module please', '# Role\n\n# Execution & Alignment Protocol\n1.', 'software_architect', null],
    ['empty answer gets none', 'refactor this module please', '  ', 'software_architect', null],
  ])('%s', (_name, input, output, role, start) => {
    const appendix = protocolAppendix(input, output, role);
    if (start === null) expect(appendix).toBeNull();
    else expect(appendix?.startsWith(start)).toBe(true);
  });
});
