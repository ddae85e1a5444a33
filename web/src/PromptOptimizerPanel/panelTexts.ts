// The panel's few quoted texts that the shared dictionary does not carry.
import type { Locale } from '../host';

const TEXTS = {
  'zh-CN': {
    generatingPlaceholder: '正在生成…',
    languageTip: '切换语言 / Switch Language',
    toneChipTip: '敲击音效与世界名曲曲库',
    toneMuted: '静音',
    toneChord: '和弦琴',
    tonePebble: '石子音',
    toneAutoCycle: '全曲轮换 (17首)',
    depthGroupLabel: '思考深度档位',
    resizeTip: '拖拽缩放窗口',
  },
  en: {
    generatingPlaceholder: 'Generating…',
    languageTip: '切换语言 / Switch Language',
    toneChipTip: 'Typing Sound & Classical Library',
    toneMuted: 'Muted',
    toneChord: 'Chord',
    tonePebble: 'Pebble',
    toneAutoCycle: 'Auto Cycle (17)',
    depthGroupLabel: '思考深度档位',
    resizeTip: '拖拽缩放窗口',
  },
} as const;

export type PanelTexts = (typeof TEXTS)[Locale];

export function panelTexts(locale: Locale): PanelTexts {
  return TEXTS[locale];
}
