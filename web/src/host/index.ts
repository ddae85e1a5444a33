// The pages' side of the back end: the bridge (commands, events, the ready signal), the records the
// commands and events carry, the page's browser storage, its activity counters and the agent hook.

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
  CandidateRoleItem,
  CompanionInterruptReason,
  CompanionPackFile,
  CompanionSample,
  CompanionSampleEvent,
  CompanionSnapshot,
  ConnectionTestRequest,
  ConnectionTestResult,
  KeyStrikeEvent,
  Locale,
  MagicPhase,
  MagicStateView,
  MagicThinkingMode,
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
  TriageMode,
  TypingToneMode,
  UpdateCheckResult,
  UpdateInstallResult,
  UpdatePhase,
  UpdateProgress,
  UpdaterSettings,
} from './records';
export {
  hasBrowserStorage,
  readStoredJson,
  readStoredText,
  removeStoredText,
  writeStoredText,
} from './browserStorage';
export {
  AGENT_BRIDGE_HOST,
  AGENT_BRIDGE_PORT,
  AGENT_EVENT_ROUTE,
  agentStatusBubbleText,
  buildAgentHookText,
} from './agentHook';
export { countPageCallbacks, pageActivity, type PageActivity } from './pageActivity';
export { useHostEvents } from './useHostEvents';
