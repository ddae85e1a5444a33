// The settings hub of the optimizer panel and the controls the first-run guide shares with it.
export { SettingsHub, type SettingsHubProps } from './SettingsHub';
export { useSettingsHub, type HubPanel, type PreferencesChange, type SettingsHubState } from './useSettingsHub';
export { SETTINGS_TABS, type SettingsTab } from './hubRules';
export type { ConnectionTestState } from './ModelSection';
