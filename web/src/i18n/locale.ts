// The interface language: English only when the stored value is exactly "en"; anything else,
// and a page without browser storage, is Simplified Chinese.
import { readStoredText, writeStoredText } from '../host/browserStorage';
import type { Locale } from '../host/records';

export const LOCALE_STORAGE_KEY = 'pemo_locale_v1';

export function normaliseLocale(value: unknown): Locale {
  return value === 'en' ? 'en' : 'zh-CN';
}

export function loadLocale(): Locale {
  return normaliseLocale(readStoredText(LOCALE_STORAGE_KEY));
}

export function saveLocale(locale: Locale): void {
  writeStoredText(LOCALE_STORAGE_KEY, locale);
}
