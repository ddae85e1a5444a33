// The settings hub of the optimizer panel (the controls it shares with the first-run guide are in shared/).
export { SettingsHub, type SettingsHubProps } from './SettingsHub';
export { useSettingsHub, type HubPanel, type PreferencesChange, type SettingsHubState } from './useSettingsHub';
export { SETTINGS_TABS, type SettingsTab } from '../shared/hubRules';
export type { ConnectionTestState } from './ModelSection';
