// The character's four costume skins. The choice is a page preference kept in browser storage,
// shared by every window of the program.
import { readStoredText, writeStoredText } from '../host/browserStorage';

export const SKIN_IDS = ['classic', 'qingci', 'jinli', 'shanhai'] as const;
export type SkinId = (typeof SKIN_IDS)[number];

export interface SkinOption {
  id: SkinId;
  labelZh: string;
  labelEn: string;
  accent: string;
  swatches: readonly [string, string, string];
}

export const skinOptions: readonly SkinOption[] = [
  { id: 'classic', labelZh: '星月学院', labelEn: 'Moonlit Academy', accent: '#7DD3FC', swatches: ['#2A324E', '#F8F3E8', '#F6C658'] },
  { id: 'qingci', labelZh: '青瓷雲鶴', labelEn: 'Celadon Cranes', accent: '#7FA99B', swatches: ['#516F66', '#EEF4E8', '#A7C7B7'] },
  { id: 'jinli', labelZh: '錦鯉燈會', labelEn: 'Koi Lantern', accent: '#E2A346', swatches: ['#9A312D', '#FFF3DF', '#E1A64A'] },
  { id: 'shanhai', labelZh: '山海星圖', labelEn: 'Shanhai Star Atlas', accent: '#7FB8C7', swatches: ['#274B55', '#D1AE72', '#4A7F8C'] },
];

export const PET_SKIN_STORAGE_KEY = 'pemo_pet_skin_v1';
export const DEFAULT_SKIN: SkinId = 'classic';

export function isSkinId(value: unknown): value is SkinId {
  return typeof value === 'string' && (SKIN_IDS as readonly string[]).includes(value);
}

export function normaliseSkinId(value: unknown): SkinId {
  return isSkinId(value) ? value : DEFAULT_SKIN;
}

export function readStoredSkin(): SkinId {
  return normaliseSkinId(readStoredText(PET_SKIN_STORAGE_KEY));
}

export function storeSkin(value: unknown): void {
  writeStoredText(PET_SKIN_STORAGE_KEY, normaliseSkinId(value));
}

// Callers pass a valid id; the classic sheets sit at the top of the sprite folder.
export function spriteSheetPath(skin: SkinId, clip: string): string {
  return skin === DEFAULT_SKIN ? `/sprites/${clip}.webp` : `/sprites/skins/${skin}/${clip}.webp`;
}

export function skinLabel(skin: unknown, locale: string): string {
  const option = skinOptions.find((o) => o.id === normaliseSkinId(skin))!;
  return locale === 'en' ? option.labelEn : option.labelZh;
}
