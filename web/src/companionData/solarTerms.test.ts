import { afterAll, describe, expect, it } from 'vitest';
import { builtinDialoguePacks } from './builtinDialoguePacks';
import { matchesWhen } from './dialoguePackFormat';
import { activeSolarTerms, SOLAR_TERM_IDS, solarTermDate, solarTermTable } from './solarTerms';

const ORIGINAL_TZ = process.env.TZ;
afterAll(() => {
  process.env.TZ = ORIGINAL_TZ;
});

const DATES_2026 = [
  'lichun 2-4', 'yushui 2-19', 'jingzhe 3-5', 'chunfen 3-20', 'qingming 4-5', 'guyu 4-20', 'lixia 5-5', 'xiaoman 5-21',
  'mangzhong 6-5', 'xiazhi 6-21', 'xiaoshu 7-7', 'dashu 7-23', 'liqiu 8-7', 'chushu 8-23', 'bailu 9-7', 'qiufen 9-23',
  'hanlu 10-8', 'shuangjiang 10-23', 'lidong 11-7', 'xiaoxue 11-22', 'daxue 12-7', 'dongzhi 12-22', 'xiaohan 1-5', 'dahan 1-20',
];

const day = (y: number, m: number, d: number, h = 9) => new Date(y, m - 1, d, h);

describe.each(['Asia/Shanghai', 'Europe/Berlin'])('solar terms in %s', (zone) => {
  it('runs in that zone', () => {
    process.env.TZ = zone;
    expect(new Date(2026, 6, 1).getTimezoneOffset()).toBe(zone === 'Asia/Shanghai' ? -480 : -120);
  });

  it('dates the 2026 column at local noon', () => {
    process.env.TZ = zone;
    expect(solarTermTable.map((t) => t.id)).toEqual(SOLAR_TERM_IDS);
    const dates = SOLAR_TERM_IDS.map((id) => {
      const date = solarTermDate(2026, id);
      expect([date.getHours(), date.getMinutes()]).toEqual([12, 0]);
      return `${id} ${date.getMonth() + 1}-${date.getDate()}`;
    });
    expect(dates).toEqual(DATES_2026);
  });

  it('takes xiaohan 2000 on 6 January and clamps years to 2000..2099', () => {
    process.env.TZ = zone;
    expect(solarTermDate(2000, 'xiaohan').getDate()).toBe(6);
    expect(solarTermDate(1990, 'xiaohan').getFullYear()).toBe(2000);
    expect(solarTermDate(2150.7, 'dongzhi').getFullYear()).toBe(2099);
  });

  it('keeps lichun 2026 active from 3 to 6 February only, with its season line', () => {
    process.env.TZ = zone;
    const active = [2, 3, 4, 5, 6, 7].map((d) => activeSolarTerms(day(2026, 2, d)).join());
    expect(active).toEqual(['', 'lichun', 'lichun', 'lichun', 'lichun', '']);
    const lichunLine = builtinDialoguePacks[3].dialogue[0];
    expect([2, 3, 6, 7].map((d) => matchesWhen(lichunLine.when, day(2026, 2, d, 23)))).toEqual([false, true, true, false]);
  });

  it('activates nothing before 2000 or after 23 December 2099', () => {
    process.env.TZ = zone;
    expect(activeSolarTerms(day(1999, 12, 31))).toEqual([]);
    expect(activeSolarTerms(day(2099, 12, 23))).toEqual(['dongzhi']);
    expect(activeSolarTerms(day(2099, 12, 24))).toEqual([]);
    expect(activeSolarTerms(day(2100, 1, 5))).toEqual([]);
    expect(activeSolarTerms(new Date(Number.NaN))).toEqual([]);
  });

  it('never has two terms active on one day', () => {
    process.env.TZ = zone;
    for (let time = day(2026, 1, 1).getTime(); time < day(2027, 1, 1).getTime(); time += 86_400_000) {
      expect(activeSolarTerms(new Date(time)).length).toBeLessThanOrEqual(1);
    }
  });

  it('counts a 23-hour day across a clock change as one day', () => {
    process.env.TZ = zone;
    // Berlin moves its clocks on 29 March 2026; chunfen (20 March) is long gone, qingming is 5 April.
    expect(activeSolarTerms(day(2026, 4, 4, 0))).toEqual(['qingming']);
    expect(activeSolarTerms(day(2026, 4, 7, 23))).toEqual(['qingming']);
    expect(activeSolarTerms(day(2026, 4, 8, 0))).toEqual([]);
  });
});
