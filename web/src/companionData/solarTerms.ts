// The 24 solar terms, dated by the common 21st-century rule (no per-year almanac corrections),
// and the few days around each term in which the calendar pack's lines are offered.

export const SOLAR_TERM_IDS = [
  'lichun', 'yushui', 'jingzhe', 'chunfen', 'qingming', 'guyu', 'lixia', 'xiaoman', 'mangzhong', 'xiazhi', 'xiaoshu', 'dashu',
  'liqiu', 'chushu', 'bailu', 'qiufen', 'hanlu', 'shuangjiang', 'lidong', 'xiaoxue', 'daxue', 'dongzhi', 'xiaohan', 'dahan',
] as const;
export type SolarTermId = (typeof SOLAR_TERM_IDS)[number];

export interface SolarTerm {
  id: SolarTermId;
  name: string;
  month: number;
  c: number;
  janFebLeapShift: boolean;
}

function term(id: SolarTermId, name: string, month: number, c: number, janFebLeapShift = false): SolarTerm {
  return { id, name, month, c, janFebLeapShift };
}

export const solarTermTable: readonly SolarTerm[] = Object.freeze([
  term('lichun', '立春', 2, 3.87, true),
  term('yushui', '雨水', 2, 18.73, true),
  term('jingzhe', '惊蛰', 3, 5.63),
  term('chunfen', '春分', 3, 20.646),
  term('qingming', '清明', 4, 4.81),
  term('guyu', '谷雨', 4, 20.1),
  term('lixia', '立夏', 5, 5.52),
  term('xiaoman', '小满', 5, 21.04),
  term('mangzhong', '芒种', 6, 5.678),
  term('xiazhi', '夏至', 6, 21.37),
  term('xiaoshu', '小暑', 7, 7.108),
  term('dashu', '大暑', 7, 22.83),
  term('liqiu', '立秋', 8, 7.5),
  term('chushu', '处暑', 8, 23.13),
  term('bailu', '白露', 9, 7.646),
  term('qiufen', '秋分', 9, 23.042),
  term('hanlu', '寒露', 10, 8.318),
  term('shuangjiang', '霜降', 10, 23.438),
  term('lidong', '立冬', 11, 7.438),
  term('xiaoxue', '小雪', 11, 22.36),
  term('daxue', '大雪', 12, 7.18),
  term('dongzhi', '冬至', 12, 21.94),
  term('xiaohan', '小寒', 1, 5.4055, true),
  term('dahan', '大寒', 1, 20.12, true),
]);

const FIRST_YEAR = 2000;
const LAST_YEAR = 2099;
const DAY_MS = 86_400_000;

export function isSolarTermId(value: unknown): value is SolarTermId {
  return typeof value === 'string' && (SOLAR_TERM_IDS as readonly string[]).includes(value);
}

function termDate(year: number, entry: SolarTerm): Date {
  const y = Math.min(LAST_YEAR, Math.max(FIRST_YEAR, Math.trunc(year)));
  const yy = y % 100;
  const leaps = Math.floor((entry.janFebLeapShift ? yy - 1 : yy) / 4);
  const day = Math.min(31, Math.max(1, Math.floor(yy * 0.2422 + entry.c) - leaps));
  return new Date(y, entry.month - 1, day, 12, 0, 0, 0);
}

/** The local noon of a term's day in a year (clamped to 2000..2099). */
export function solarTermDate(year: number, id: SolarTermId): Date {
  const entry = solarTermTable.find((candidate) => candidate.id === id) ?? solarTermTable[0];
  return termDate(year, entry);
}

/** The terms active on the local day of `moment`: from one day before a term to two days after. */
export function activeSolarTerms(moment: Date): SolarTermId[] {
  const noon = new Date(moment.getFullYear(), moment.getMonth(), moment.getDate(), 12, 0, 0, 0).getTime();
  const year = moment.getFullYear();
  const years = [year - 1, year, year + 1].filter((y) => y >= FIRST_YEAR && y <= LAST_YEAR);
  return solarTermTable
    .filter((entry) =>
      years.some((y) => {
        const distance = Math.round((noon - termDate(y, entry).getTime()) / DAY_MS);
        return distance >= -1 && distance <= 2;
      }),
    )
    .map((entry) => entry.id);
}
