// One typed wrapper per back-end command, each with its plain-browser fallback.

export { OPTIMIZE_STREAM_EVENT, streamOptimizePrompt } from './optimizeStream';
export {
  getMagicState,
  popupPetQuickMenu,
  toggleOptimizerWindowFromPet,
  triggerMagicOptimizeNow,
  triggerPetPatInteraction,
  undoLastMagicOptimization,
} from './petCommands';
export {
  dismissOptimizerAndRestoreFocus,
  fitOptimizerHeight,
  resizeOptimizerFromGrip,
  setPinnedState,
  type GripResize,
} from './windowCommands';
export { playInteractionSfx, previewTypingToneMode, type InteractionCue } from './soundCommands';
export {
  companionConfigPath,
  copyPromptToClipboard,
  getGlobalShortcutStatus,
  getMagicShortcutStatus,
  getPerchSettings,
  requestAccessibilityPermission,
  setAppLocale,
  setAutoPerchEnabled,
  triggerAgentStatusDemo,
  updateGlobalShortcut,
  updateMagicShortcut,
} from './settingsCommands';
export {
  BROWSER_INSTALL_ERROR_CODE,
  checkAppUpdate,
  downloadAndInstallUpdate,
  getAppUpdateConfig,
  normaliseAppVersion,
  openExternalUpdateUrl,
  PAGE_APP_VERSION,
  releasePageAddress,
  setReleaseChannel,
} from './updateCommands';
