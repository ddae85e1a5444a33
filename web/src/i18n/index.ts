// The two languages: the page's locale and both languages' interface texts.

export { loadLocale, LOCALE_STORAGE_KEY, normaliseLocale, saveLocale } from './locale';
export { UiDictionary, type UiStrings, type UiTemplates } from './uiDictionary';
