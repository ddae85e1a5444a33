// The shared module of all pages: the bridge to the back end and its command wrappers, the page
// bus, the preferences, locale and texts, expert roles, the piano catalogue, the skins and the companion data.
import './styles.css';

export { frontendBus } from './bus';
export { BUS_MESSAGE_TYPES, readBusMessage, type FrontendBusMessageType } from './busMessages';
export { BUS_CHANNEL, BUS_EVENT, createFrontendBus, type FrontendBus, type FrontendBusMessage } from './frontendBus';
export {
  invokeCommand,
  isDesktopHost,
  listenEvent,
  markBridgeReady,
  rejectionText,
  subscribeHostEvents,
  type Subscription,
} from './hostBridge';
export type { HostEventHandlers, HostEventName, HostEventPayloads } from './hostEvents';
export type {
  ActivityState,
  ActivityTick,
  AgentStatus,
  AgentStatusPayload,
  AppUpdateInfo,
  AudioSettings,
  CandidateRoleItem,
  ClientProfile,
  CompanionInterruptReason,
  CompanionPackFile,
  CompanionSample,
  CompanionSampleEvent,
  CompanionSnapshot,
  ConnectionTestRequest,
  ConnectionTestResult,
  KeyStrikeEvent,
  Locale,
  MagicOptimizeSettings,
  MagicOptimizeStats,
  MagicPhase,
  MagicStateView,
  MagicThinkingMode,
  OnboardingState,
  OnboardingStatus,
  OptimizeRequest,
  OptimizeStreamEvent,
  PerchStatus,
  PersonaSwitchedEvent,
  PetDragMotion,
  PetGaze,
  PetStroll,
  PetTouchFeedback,
  PetTouchZone,
  PointerSide,
  PopupPlacement,
  ReleaseChannel,
  ShortcutStatus,
  StoredUserPreferences,
  TriageMode,
  TypingToneMode,
  UpdateCheckResult,
  UpdateInstallResult,
  UpdatePhase,
  UpdateProgress,
  UpdaterSettings,
  UserPreferencesResponse,
} from './records';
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
export { hasBrowserStorage, readStoredJson, readStoredText, removeStoredText, writeStoredText } from './browserStorage';
export {
  DEFAULT_MAGIC_SHORTCUT,
  hasApiKey,
  normaliseUserPreferences,
  PAGE_ONBOARDING_VERSION,
  PREFERENCES_SCHEMA_VERSION,
} from './preferencesNormaliser';
export { PREFERENCES_MIRROR_KEY, readPreferencesMirror, writePreferencesMirror } from './preferencesMirror';
export { loadUserPreferences, pollUserPreferences, saveUserPreferences, saveUserPreferencesWithOutcome, setOnboardingStatus } from './preferencesStore';
export type { PreferencesSaveOutcome } from './preferencesStore';
export { decideAutoClear, shouldShowOnboarding, type AutoClearDecision } from './preferencesDecisions';
export {
  AUTO_CYCLE_PIECE,
  findPianoPiece,
  isPianoPieceId,
  pianoPieces,
  pianoPieceTitle,
  searchPianoPieces,
  type PianoCategory,
  type PianoPiece,
} from './pianoCatalogue';
export { loadLocale, LOCALE_STORAGE_KEY, normaliseLocale, saveLocale } from './locale';
export { UiDictionary, type UiStrings, type UiTemplates } from './uiDictionary';
export {
  buildCustomRole,
  CUSTOM_ROLE_PALETTE,
  CUSTOM_ROLES_KEY,
  EXPERT_ROLES,
  expertRoleLabel,
  expertRoleSpec,
  expertRoleTitle,
  FALLBACK_ROLE_ID,
  findExpertRole,
  hexToRgba,
  LEGACY_CUSTOM_ROLES_KEY,
  listExpertRoles,
  loadCustomRoles,
  matchExpertRole,
  saveCustomRoles,
  type CustomExpertRole,
  type CustomRoleForm,
  type ExpertRole,
} from './expertRoles';
export {
  AGENT_BRIDGE_HOST,
  AGENT_BRIDGE_PORT,
  AGENT_EVENT_ROUTE,
  agentStatusBubbleText,
  buildAgentHookText,
} from './agentHook';
export {
  DEFAULT_SKIN,
  isSkinId,
  normaliseSkinId,
  PET_SKIN_STORAGE_KEY,
  readStoredSkin,
  SKIN_IDS,
  skinLabel,
  skinOptions,
  spriteSheetPath,
  storeSkin,
  type SkinId,
  type SkinOption,
} from './skins';
export { countPageCallbacks, pageActivity, type PageActivity } from './pageActivity';
export { usePetSkin, type PetSkin } from './usePetSkin';
export { useHostEvents } from './useHostEvents';
export {
  codePointLength,
  COMPANION_EMOTIONS,
  cutUtf16,
  isCompanionId,
  exceedsUtf8Bytes,
  COMPANION_GESTURES,
  COMPANION_LOCALES,
  COMPANION_SCENES,
  LINE_LENGTHS,
  WALL_LOOP_CLIPS,
  WALL_STATES,
  type BilingualText,
  type CompanionEmotion,
  type CompanionGesture,
  type CompanionLocale,
  type CompanionPersona,
  type CompanionProfile,
  type CompanionScene,
  type CompanionThresholds,
  type DialogueLine,
  type LineLength,
  type PersonaTraits,
  type PersonaVoice,
  type ReactionRule,
  type WallLoopClip,
  type WallState,
  type WallStateLoop,
} from './companionProfile';
export {
  COMPANION_PROFILE_MAX_BYTES,
  CompanionProfileError,
  isPlainLine,
  validateCompanionProfile,
} from './companionValidator';
export { defaultCompanionProfile } from './defaultCompanionProfile';
export {
  getPersonaPreset,
  isPersonaPresetId,
  makePresetLine,
  PERSONA_PRESET_IDS,
  personaPresets,
  presetRuleWeight,
  TEMPO_MODES,
  type PersonaPreset,
  type PersonaPresetId,
  type PersonaSliders,
  type TempoMode,
} from './personaPresets';
export {
  activeSolarTerms,
  isSolarTermId,
  SOLAR_TERM_IDS,
  solarTermDate,
  solarTermTable,
  type SolarTerm,
  type SolarTermId,
} from './solarTerms';
export {
  checkPackFileSize,
  isHourInRange,
  matchesWhen,
  PACK_FORMAT,
  PACK_MAX_BYTES,
  parseCompanionPack,
  type DialoguePack,
  type DialogueWhen,
  type PackLine,
  type ParsedPack,
  type QuarantineEntry,
} from './dialoguePackFormat';
export {
  builtinDialoguePacks,
  makePackLine,
  skinDialoguePacks,
  type BuiltinDialoguePack,
  type BuiltinPackLine,
} from './builtinDialoguePacks';
export {
  defaultCompanionOverlay,
  normaliseBilingualText,
  normaliseSliders,
  OVERLAY_CAPS,
  OVERLAY_SOURCE,
  overrideBasePresetId,
  parseCompanionOverlay,
  PINNED_LINE_FREQUENCIES,
  TIMING_GROUPS,
  timingGroupScenes,
  type CompanionOverlay,
  type CustomPreset,
  type ParsedOverlay,
  type PersonaOverrides,
  type PinnedLine,
  type PinnedLineFrequency,
  type TimingGroup,
} from './companionOverlay';
export {
  applyPersonaSliders,
  applyTempoMode,
  assembleCompanionConfig,
  getCompanionBundleOrDefault,
  getLastCompanionBundle,
  hasEmojiOrEmoticon,
  lineLengthClass,
  maxQuietForScene,
  pinnedLineWeight,
  rememberCompanionBundle,
  resolveReachablePairs,
  type AssembleOptions,
  type CompanionBundle,
} from './companionAssembly';
export {
  COMPANION_OVERLAY_EVENT,
  COMPANION_PREFERENCE_EVENT,
  COMPANION_STORAGE_KEYS,
  deleteCompanionPack,
  getCompanionEnabled,
  importCompanionPack,
  normalisePackFileName,
  readBrowserCompanionEnabled,
  readCompanionSnapshot,
  resetCompanionOverlay,
  saveCompanionOverlay,
  setCompanionEnabled,
  subscribeCompanionEnabled,
} from './companionStore';
export { COMPANION_POLL_MS, companionHourKey, loadCompanionConfig, watchCompanionProfile } from './companionLoader';
