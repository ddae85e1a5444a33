// The prompt optimizer panel, what the optimizer window keeps and the panel's working state.
export { PromptOptimizerPanel } from './PromptOptimizerPanel';
export { usePromptPanel, type PromptPanelModel, type PromptPanelServices } from './usePromptPanel';
export { usePromptSession, useRoleAnnouncement, type PromptSession } from './usePromptSession';
export { useOptimizerPreferences, type KeptValues, type OptimizerPreferences } from './useOptimizerPreferences';
export type { PanelEvents } from './usePromptRun';
export { panelTexts, type PanelTexts } from './panelTexts';
export { escapeAction, isDepthToggle } from './panelDecisions';
export { connectionResultIn, testModelConnection } from './connectionTest';
export type { ThinkingDepth } from './thinkingDepth';
