// What the page sends when it calls the model itself (plain browser): the system prompt for the
// role family and depth, the triage rules, the user message, and the decision protocol appended
// to a deep prompt. The eight system prompts and the two protocols are the desktop engine's own
// texts, read from its data files at build time.
import {
  PROTOCOL_APPENDIX_EN,
  PROTOCOL_APPENDIX_ZH,
  SYSTEM_PROMPT_AUTO_DEEP,
  SYSTEM_PROMPT_AUTO_DIRECT,
  SYSTEM_PROMPT_IMAGE_DEEP,
  SYSTEM_PROMPT_IMAGE_DIRECT,
  SYSTEM_PROMPT_ROLE_DEEP,
  SYSTEM_PROMPT_ROLE_DIRECT,
  SYSTEM_PROMPT_VIDEO_DEEP,
  SYSTEM_PROMPT_VIDEO_DIRECT,
} from 'virtual:prompt-texts';
import type { CandidateRoleItem } from '../host';

export const PROTOCOL_HEADING_ZH = '# 推进与决策协议';
export const PROTOCOL_HEADING_EN = '# Execution & Alignment Protocol';

export const TRIAGE_APPENDIX = `

### 【内嵌草稿消噪与零漂移铁律（严格执行）】
1. 在提示词正文之前（写了 @role: 行时紧跟其后，否则写在第 1 行）输出且只输出一行纯文本：
@triage:<剔除口语反悔废话后的真实核心诉求（≤70字）>|<原始输入中尚未明确的真实关键歧义；若无则填“无”>
2. 口语反悔（如“不对改成Y”“算了换成Z”“wait no actually W”）只保留最终意图，被否定的选项不得进入提示词。
3. 【只读硬约束词表】中的内容不得修改、纠错或遗漏；输入没有提到的技术栈、平台与阈值一律不得凭空编造。`;

export function isGeneratorRole(roleId: string): boolean {
  const id = roleId.trim();
  return id === 'image_generator' || id === 'video_generator';
}

function basePrompt(autoRole: boolean, roleId: string, deep: boolean): string {
  if (autoRole) return deep ? SYSTEM_PROMPT_AUTO_DEEP : SYSTEM_PROMPT_AUTO_DIRECT;
  if (roleId === 'image_generator') return deep ? SYSTEM_PROMPT_IMAGE_DEEP : SYSTEM_PROMPT_IMAGE_DIRECT;
  if (roleId === 'video_generator') return deep ? SYSTEM_PROMPT_VIDEO_DEEP : SYSTEM_PROMPT_VIDEO_DIRECT;
  return deep ? SYSTEM_PROMPT_ROLE_DEEP : SYSTEM_PROMPT_ROLE_DIRECT;
}

export function systemPrompt(autoRole: boolean, roleId: string, deep: boolean, inlineTriage: boolean): string {
  return basePrompt(autoRole, roleId, deep) + (inlineTriage ? TRIAGE_APPENDIX : '');
}

export interface UserMessageParts {
  autoRole: boolean;
  roleTitle: string;
  roleSpec: string;
  candidates: readonly CandidateRoleItem[];
  mustKeepTokens: readonly string[];
  inlineTriage: boolean;
  generatorRole: boolean;
  cleanedInput: string;
}

const AUTO_INSTRUCTION_TRIAGE =
  '第 1 行输出 @role:<角色ID>|<精准专家头衔>，第 2 行输出 @triage:<核心诉求>|<待澄清歧义或无>，第 3 行起按所选角色类型输出提示词正文';
const AUTO_INSTRUCTION = '第 1 行输出 @role:<角色ID>|<精准专家头衔>，第 2 行起按所选角色类型直接输出提示词正文';
const GENERATOR_INSTRUCTION_TRIAGE =
  '第 1 行输出 @triage:<核心诉求>|<待澄清歧义或无>，第 2 行起直接输出纯净生图/生视频提示词（严禁 # 角色设定 等标题）';
const ROLE_INSTRUCTION_TRIAGE = '第 1 行输出 @triage:<核心诉求>|<待澄清歧义或无>，第 2 行起输出直接发送给目标 AI 执行的专业提示词';
const GENERATOR_INSTRUCTION = '请直接将其编译为可一键投喂生图/生视频模型的纯净提示词（严禁输出 # 角色设定 等对话标题）';
const ROLE_INSTRUCTION = '请将其重构为直接发送给目标 AI 执行的专业提示词';

function mustKeepBlock(tokens: readonly string[]): string {
  if (tokens.length === 0) return '';
  return '\n\n【只读硬约束词表（严禁改名、纠错或遗漏）】：\n' + tokens.map((t) => '`' + t + '`').join('、');
}

function candidateLine(role: CandidateRoleItem): string {
  return role.spec ? `- ${role.id} | ${role.title}：${role.spec}` : `- ${role.id}: ${role.title}`;
}

function fixedInstruction(parts: UserMessageParts): string {
  if (parts.inlineTriage) return parts.generatorRole ? GENERATOR_INSTRUCTION_TRIAGE : ROLE_INSTRUCTION_TRIAGE;
  return parts.generatorRole ? GENERATOR_INSTRUCTION : ROLE_INSTRUCTION;
}

export function userMessage(parts: UserMessageParts): string {
  const input = (instruction: string) => `\n\n【用户原始输入（${instruction}）】：\n${parts.cleanedInput}`;
  if (parts.autoRole) {
    return (
      '【候选专业角色列表】：\n' +
      parts.candidates.map(candidateLine).join('\n') +
      mustKeepBlock(parts.mustKeepTokens) +
      input(parts.inlineTriage ? AUTO_INSTRUCTION_TRIAGE : AUTO_INSTRUCTION)
    );
  }
  return (
    `【选定的专业角色】：${parts.roleTitle}\n【角色赋能与优化准则】：${parts.roleSpec}` +
    mustKeepBlock(parts.mustKeepTokens) +
    input(fixedInstruction(parts))
  );
}

// Models like to wrap a whole answer in a code fence; the prompt is shown and copied without it.
export function removeLeadingFence(text: string): string {
  let result = text.trimStart();
  if (!result.startsWith('```') || !result.includes('\n')) return result;
  result = result.slice(result.indexOf('\n') + 1);
  const end = result.trimEnd();
  return end.endsWith('```') ? end.slice(0, -3).trimEnd() : result;
}

const IDEOGRAPH = /[\u4E00-\u9FFF\u3400-\u4DBF]/;
const ENGLISH_LETTER_FLOOR = 12;

function isEnglish(text: string): boolean {
  if (IDEOGRAPH.test(text)) return false;
  return (text.match(/[A-Za-z]/g)?.length ?? 0) >= ENGLISH_LETTER_FLOOR;
}

// The decision protocol a deep prompt ends with, in the language of the request and answer;
// nothing for picture and video prompts or when the answer already carries it.
export function protocolAppendix(cleanedInput: string, output: string, effectiveRoleId: string): string | null {
  if (isGeneratorRole(effectiveRoleId)) return null;
  if (output.trim() === '' || output.includes(PROTOCOL_HEADING_ZH) || output.includes(PROTOCOL_HEADING_EN)) return null;
  return isEnglish(`${cleanedInput}\n${output}`) ? PROTOCOL_APPENDIX_EN : PROTOCOL_APPENDIX_ZH;
}
