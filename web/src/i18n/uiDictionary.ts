// Every visible text of the pages in both languages. The texts live in the two data files; the
// templates that insert values are here. There is no per-key fallback to the other
// language, so both members carry every key.
import en from './uiTexts.en.json';
import zhCN from './uiTexts.zh-CN.json';
import type { Locale } from '../host/records';
import type { MagicOptimizeStats } from '../userPreferences/records';

type UiTexts = typeof zhCN;

type StatsCounters = Pick<MagicOptimizeStats, 'exposures' | 'triggered' | 'succeeded' | 'undone'>;

export interface UiTemplates {
  magicStatsSummary(stats: StatsCounters): string;
  updaterCurrentVersionBadge(version: string): string;
  settingsFooterBrand(version: string, channelLabel: string): string;
  updaterNewVersionTitle(version: string): string;
  // The panel shortcut as the back end reports it (its default is Alt + S).
  onboardingRailTip(shortcut: string): string;
}

// The pack manager's texts that carry a count, a limit or a pack name.
export interface PackManagerTemplates {
  quarantineNotice(count: number): string;
  lineInvalidError(limit: number): string;
  poolHeading(count: number): string;
  unmuteLink(count: number): string;
  importedPack(name: string, lines: number): string;
}

// The companion card's texts that carry a skin name, counts or a limit.
export interface CompanionCardTemplates {
  pairToast(skinZh: string, skinEn: string): string;
  packEntryNote(activePacks: number, pinnedLines: number): string;
  catchphraseError(limit: number): string;
  defaultPresetName(titleZh: string, titleEn: string): string;
}

export type UiStrings = Omit<UiTexts, 'packManager' | 'companionCard'> &
  UiTemplates & {
    packManager: UiTexts['packManager'] & PackManagerTemplates;
    companionCard: UiTexts['companionCard'] & CompanionCardTemplates;
  };

// Counters are shown as whole decimal numbers whatever arrives.
const whole = (n: unknown) => String(typeof n === 'number' && Number.isFinite(n) ? Math.trunc(n) : 0);

const zhTemplates: UiTemplates = {
  magicStatsSummary: (s) =>
    `本机匿名统计：提醒 ${whole(s.exposures)} 次 · 施法 ${whole(s.triggered)} 次 · 原地写回 ${whole(s.succeeded)} 次 · 撤回 ${whole(s.undone)} 次`,
  updaterCurrentVersionBadge: (version) => `当前 v${version}`,
  settingsFooterBrand: (version, channel) => `汀禾 Pemo Desk Buddy · v${version} (${channel})`,
  updaterNewVersionTitle: (version) => `发现新版本 v${version}`,
  onboardingRailTip: (shortcut) => `✦ 交互小贴士：趴墙时左右拖动可沿对话线顺滑移动并自动记忆位置；${shortcut} 随时唤出面板。`,
};

const enTemplates: UiTemplates = {
  magicStatsSummary: (s) =>
    `Local stats: Suggested ${whole(s.exposures)} · Cast ${whole(s.triggered)} · Applied ${whole(s.succeeded)} · Undone ${whole(s.undone)}`,
  updaterCurrentVersionBadge: (version) => `Current v${version}`,
  settingsFooterBrand: (version, channel) => `Pemo Desk Buddy · v${version} (${channel})`,
  updaterNewVersionTitle: (version) => `Update v${version} Available`,
  onboardingRailTip: (shortcut) => `✦ Pro tip: Slide Pemo horizontally along any input rim to adjust position; press ${shortcut} anytime to open the panel.`,
};

const zhPackTemplates: PackManagerTemplates = {
  quarantineNotice: (count) => `已自动隔离 ${count} 条格式异常词条，其余台词正常生效`,
  lineInvalidError: (limit) => `限 ${limit} 字以内纯文本，不支持网址链接或代码标签`,
  poolHeading: (count) => `当前生效台词池（${count} 句）`,
  unmuteLink: (count) => `恢复已屏蔽(${count})`,
  importedPack: (name, lines) => `已导入并启用「${name}」（${lines} 句）`,
};

const enPackTemplates: PackManagerTemplates = {
  quarantineNotice: (count) => `Skipped ${count} malformed pack line(s); valid lines remain active.`,
  lineInvalidError: (limit) => `Plain text up to ${limit} chars without URLs or HTML tags.`,
  poolHeading: (count) => `Active Pool (${count})`,
  unmuteLink: (count) => `Unmute ${count}`,
  importedPack: (name, lines) => `Imported "${name}" (${lines} lines)`,
};

const zhCardTemplates: CompanionCardTemplates = {
  pairToast: (skinZh, _skinEn) => `已换上「${skinZh}」，要同步切换『古风司辰』性格吗？`,
  packEntryNote: (packs, lines) => `已启用 ${whole(packs)} 套词包 · 自建 ${whole(lines)} 句金句`,
  catchphraseError: (limit) => `最多 ${limit} 个字，不支持链接或代码标签`,
  defaultPresetName: (titleZh, _titleEn) => `自定 · ${titleZh}`,
};

const enCardTemplates: CompanionCardTemplates = {
  pairToast: (_skinZh, skinEn) => `Switched to ${skinEn} — pair with Scroll Keeper persona?`,
  packEntryNote: (packs, lines) => `${whole(packs)} pack(s) active · ${whole(lines)} custom line(s)`,
  catchphraseError: (limit) => `Up to ${limit} plain characters without URLs or HTML.`,
  defaultPresetName: (_titleZh, titleEn) => `My ${titleEn}`,
};

function member(texts: UiTexts, templates: UiTemplates, packTemplates: PackManagerTemplates, cardTemplates: CompanionCardTemplates): UiStrings {
  return Object.freeze({
    ...texts,
    ...templates,
    packManager: Object.freeze({ ...texts.packManager, ...packTemplates }),
    companionCard: Object.freeze({ ...texts.companionCard, ...cardTemplates }),
  });
}

export const UiDictionary: Readonly<Record<Locale, UiStrings>> = Object.freeze({
  'zh-CN': member(zhCN, zhTemplates, zhPackTemplates, zhCardTemplates),
  en: member(en as UiTexts, enTemplates, enPackTemplates, enCardTemplates),
});
