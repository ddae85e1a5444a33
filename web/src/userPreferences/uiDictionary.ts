// Every visible text of the pages in both languages. The texts live in the two data files; the
// four templates that insert values are here. There is no per-key fallback to the other
// language, so both members carry every key.
import en from './uiTexts.en.json';
import zhCN from './uiTexts.zh-CN.json';
import type { Locale, MagicOptimizeStats } from './records';

type UiTexts = typeof zhCN;

type StatsCounters = Pick<MagicOptimizeStats, 'exposures' | 'triggered' | 'succeeded' | 'undone'>;

export interface UiTemplates {
  magicStatsSummary(stats: StatsCounters): string;
  updaterCurrentVersionBadge(version: string): string;
  settingsFooterBrand(version: string, channelLabel: string): string;
  updaterNewVersionTitle(version: string): string;
}

export type UiStrings = UiTexts & UiTemplates;

// Counters are shown as whole decimal numbers whatever arrives.
const whole = (n: unknown) => String(typeof n === 'number' && Number.isFinite(n) ? Math.trunc(n) : 0);

const zhTemplates: UiTemplates = {
  magicStatsSummary: (s) =>
    `本机匿名统计：提醒 ${whole(s.exposures)} 次 · 施法 ${whole(s.triggered)} 次 · 原地写回 ${whole(s.succeeded)} 次 · 撤回 ${whole(s.undone)} 次`,
  updaterCurrentVersionBadge: (version) => `当前 v${version}`,
  settingsFooterBrand: (version, channel) => `汀禾 Pemo Desk Buddy · v${version} (${channel})`,
  updaterNewVersionTitle: (version) => `发现新版本 v${version}`,
};

const enTemplates: UiTemplates = {
  magicStatsSummary: (s) =>
    `Local stats: Suggested ${whole(s.exposures)} · Cast ${whole(s.triggered)} · Applied ${whole(s.succeeded)} · Undone ${whole(s.undone)}`,
  updaterCurrentVersionBadge: (version) => `Current v${version}`,
  settingsFooterBrand: (version, channel) => `Pemo Desk Buddy · v${version} (${channel})`,
  updaterNewVersionTitle: (version) => `Update v${version} Available`,
};

export const UiDictionary: Readonly<Record<Locale, UiStrings>> = Object.freeze({
  'zh-CN': Object.freeze({ ...zhCN, ...zhTemplates }),
  en: Object.freeze({ ...(en as UiTexts), ...enTemplates }),
});
