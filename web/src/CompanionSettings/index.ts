// The companion settings card of the settings hub.
export { CompanionSettings, type CompanionSettingsProps } from './CompanionSettings';
