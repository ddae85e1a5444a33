// The optimizer's expert roles: nine built in, any number made by the user, and the keyword
// match that picks one from the typed text while the role bar is on automatic.
import { hasBrowserStorage, readStoredJson, writeStoredText } from '../host/browserStorage';
import roleData from './expertRoles.json';

export interface ExpertRole {
  id: string;
  labelZh: string;
  labelEn: string;
  roleTitleZh: string;
  roleTitleEn: string;
  roleSystemSpecZh: string;
  roleSystemSpecEn: string;
  accentHex: string;
  accentSoftBg: string;
  accentBorder: string;
  keywords: string[];
}

export interface CustomExpertRole extends ExpertRole {
  isCustom: true;
  customRules: string;
}

export interface CustomRoleForm {
  id?: string;
  name: string;
  accentHex?: string;
  customRules?: string;
  keywordsRaw?: string;
}

export const CUSTOM_ROLES_KEY = 'pemo_custom_personas_v2';
export const LEGACY_CUSTOM_ROLES_KEY = 'pemo_custom_personas_v1';
export const FALLBACK_ROLE_ID = 'general_structurer';
export const CUSTOM_ROLE_PALETTE = ['#EC4899', '#F97316', '#14B8A6', '#8B5CF6', '#06B6D4', '#F43F5E'] as const;
const CUSTOM_SOFT_ALPHA = 0.14;
const CUSTOM_BORDER_ALPHA = 0.5;

export function hexToRgba(colour: string, alpha: number): string {
  let digits = String(colour).trim().replace(/^#/, '').trim();
  if (digits.length === 3) digits = [...digits].map((d) => d + d).join('');
  else digits = digits.padEnd(6, '0').slice(0, 6);
  const channels = /^[0-9a-fA-F]{6}$/.test(digits)
    ? [0, 2, 4].map((at) => parseInt(digits.slice(at, at + 2), 16))
    : [56, 189, 248];
  return `rgba(${channels.join(', ')}, ${alpha})`;
}

// Stored accents become CSS and canvas colours: only "#RGB" or "#RRGGBB" is taken.
function safeAccent(value: unknown): string {
  return typeof value === 'string' && /^#([0-9a-fA-F]{3}|[0-9a-fA-F]{6})$/.test(value) ? value : CUSTOM_ROLE_PALETTE[0];
}

function builtInRole(data: (typeof roleData)[number]): ExpertRole {
  // The copywriter's accent is drawn like a custom role's.
  const [soft, border] = data.id === 'copywriting_strategist' ? [0.14, 0.5] : [0.13, 0.48];
  return { ...data, accentSoftBg: hexToRgba(data.accentHex, soft), accentBorder: hexToRgba(data.accentHex, border) };
}

export const EXPERT_ROLES: readonly ExpertRole[] = roleData.map(builtInRole);

// A cut at a number of UTF-16 units that never leaves half of a surrogate pair behind.
function cutUtf16(text: string, units: number): string {
  const cut = text.slice(0, units);
  const last = cut.charCodeAt(cut.length - 1);
  return cut.length === units && last >= 0xd800 && last <= 0xdbff ? cut.slice(0, -1) : cut;
}

const newCustomId = () => `custom_${Date.now()}`;
const text = (v: unknown) => (typeof v === 'string' ? v : '');
const textList = (v: unknown) => (Array.isArray(v) ? v.filter((k): k is string => typeof k === 'string') : []);

function customRole(fields: { id: string; name: string; accentHex: unknown; rules: string; keywords: string[] }): CustomExpertRole {
  const accentHex = safeAccent(fields.accentHex);
  return {
    id: fields.id,
    labelZh: cutUtf16(fields.name, 8),
    labelEn: cutUtf16(fields.name, 12),
    roleTitleZh: fields.name,
    roleTitleEn: fields.name,
    roleSystemSpecZh: fields.rules,
    roleSystemSpecEn: fields.rules,
    accentHex,
    accentSoftBg: hexToRgba(accentHex, CUSTOM_SOFT_ALPHA),
    accentBorder: hexToRgba(accentHex, CUSTOM_BORDER_ALPHA),
    keywords: fields.keywords,
    isCustom: true,
    customRules: fields.rules,
  };
}

// A stored role of this version: its own texts, a safe accent and the accent's derived colours.
function storedRole(item: unknown): CustomExpertRole | null {
  if (!item || typeof item !== 'object' || Array.isArray(item)) return null;
  const r = item as Record<string, unknown>;
  if (typeof r.id !== 'string' || !r.id) return null;
  const accentHex = safeAccent(r.accentHex);
  return {
    id: r.id,
    labelZh: text(r.labelZh),
    labelEn: text(r.labelEn),
    roleTitleZh: text(r.roleTitleZh),
    roleTitleEn: text(r.roleTitleEn),
    roleSystemSpecZh: text(r.roleSystemSpecZh),
    roleSystemSpecEn: text(r.roleSystemSpecEn),
    accentHex,
    accentSoftBg: hexToRgba(accentHex, CUSTOM_SOFT_ALPHA),
    accentBorder: hexToRgba(accentHex, CUSTOM_BORDER_ALPHA),
    keywords: textList(r.keywords),
    isCustom: true,
    customRules: text(r.customRules),
  };
}

const LEGACY_NAME_NOISE = /編輯師|提示詞/g;
const LEGACY_DEFAULT_NAME = '自定义专家';
const LEGACY_DEFAULT_RULES = '以该领域资深专家视角细化任务目标、执行步骤、边界条件与输出结构。';

// An element of the first version's list, as a role of this version.
function migratedRole(item: unknown): CustomExpertRole {
  const r = (item && typeof item === 'object' ? item : {}) as Record<string, unknown>;
  const rawName = r.shortLabel || r.fullTitle || LEGACY_DEFAULT_NAME;
  const name = String(rawName).replace(LEGACY_NAME_NOISE, '').trim() || LEGACY_DEFAULT_NAME;
  const rules = typeof r.customRules === 'string' && r.customRules ? r.customRules : LEGACY_DEFAULT_RULES;
  const id = typeof r.id === 'string' && r.id ? r.id : newCustomId();
  return customRole({ id, name, accentHex: r.accentHex, rules, keywords: textList(r.keywords) });
}

export function loadCustomRoles(): CustomExpertRole[] {
  if (!hasBrowserStorage()) return [];
  const current = readStoredJson(CUSTOM_ROLES_KEY);
  if (Array.isArray(current)) return current.map(storedRole).filter((r): r is CustomExpertRole => r !== null);
  const legacy = readStoredJson(LEGACY_CUSTOM_ROLES_KEY);
  if (!Array.isArray(legacy)) return [];
  const migrated = legacy.map(migratedRole);
  saveCustomRoles(migrated);
  return migrated;
}

export function saveCustomRoles(roles: readonly CustomExpertRole[]): void {
  writeStoredText(CUSTOM_ROLES_KEY, JSON.stringify(roles));
}

const NAME_NOISE = /专家|顾问|提示词|角色|助手/g;

export function buildCustomRole(form: CustomRoleForm): CustomExpertRole {
  const name = form.name.trim();
  const keywords = (form.keywordsRaw ?? '')
    .split(/[,，、\s]+/)
    .map((k) => k.trim().toLowerCase())
    .filter(Boolean);
  const nameKeyword = name.replace(NAME_NOISE, '').trim().toLowerCase();
  if (nameKeyword && !keywords.includes(nameKeyword)) keywords.unshift(nameKeyword);
  const rules = form.customRules?.trim() || `以资深「${name}」的专业标准，明确任务背景、核心目标、关键约束与结构化输出要求。`;
  return customRole({ id: form.id || newCustomId(), name, accentHex: form.accentHex, rules, keywords });
}

export function listExpertRoles(custom: readonly CustomExpertRole[] = loadCustomRoles()): ExpertRole[] {
  return [...EXPERT_ROLES, ...custom];
}

const fallbackRole = () => EXPERT_ROLES.find((r) => r.id === FALLBACK_ROLE_ID)!;

export function findExpertRole(id: string, custom: readonly CustomExpertRole[] = loadCustomRoles()): ExpertRole {
  return EXPERT_ROLES.find((r) => r.id === id) ?? custom.find((r) => r.id === id) ?? fallbackRole();
}

export function expertRoleLabel(role: ExpertRole, locale: string): string {
  return locale === 'en' ? role.labelEn : role.labelZh;
}

export function expertRoleTitle(role: ExpertRole, locale: string): string {
  return locale === 'en' ? role.roleTitleEn : role.roleTitleZh;
}

export function expertRoleSpec(role: ExpertRole, locale: string): string {
  const rules = (role as Partial<CustomExpertRole>).customRules;
  if ((role as Partial<CustomExpertRole>).isCustom && rules) {
    return locale === 'en'
      ? `Assign the target AI the role of "${role.roleTitleEn}" and apply these domain optimization guidelines: ${rules}`
      : `赋予目标 AI「${role.roleTitleZh}」的专业角色设定，并严格遵循以下专属优化准则重构提示词：${rules}`;
  }
  return locale === 'en' ? role.roleSystemSpecEn : role.roleSystemSpecZh;
}

// Distinct non-empty keywords found in the text, as plain substrings.
function hits(role: ExpertRole, text: string): number {
  return new Set(role.keywords.filter((k) => k && text.includes(k))).size;
}

// The first role with the highest score, or undefined when none scores.
function bestScoring(roles: readonly ExpertRole[], text: string): ExpertRole | undefined {
  let best: ExpertRole | undefined;
  let bestScore = 0;
  for (const role of roles) {
    const score = hits(role, text);
    if (score > bestScore) [best, bestScore] = [role, score];
  }
  return best;
}

// A custom role that scores at all wins over every built-in role, whatever their scores.
export function matchExpertRole(rawInput: string, custom: readonly CustomExpertRole[] = loadCustomRoles()): ExpertRole {
  const text = rawInput.toLowerCase().trim();
  if (!text) return fallbackRole();
  const customMatch = bestScoring(custom, text);
  if (customMatch) return customMatch;
  return bestScoring(EXPERT_ROLES.filter((r) => r.id !== FALLBACK_ROLE_ID), text) ?? fallbackRole();
}
