// The records that cross between the pages and the back end, as the pages read and send them.
// Fields the back end sends but no page reads are typed loosely or left out; the JSON keys are
// the back end's own.

export type Locale = 'zh-CN' | 'en';

export type ActivityState = 'idle' | 'typing' | 'peeking' | 'dancing' | 'cooldown' | 'browsing' | 'fidget' | 'sleepy';

export type TypingToneMode = 'pebble' | 'piano' | 'music_box' | 'chord_flow';

export type ReleaseChannel = 'stable' | 'beta';

export type MagicThinkingMode = 'auto' | 'direct' | 'deep';

export type TriageMode = 'auto' | 'on' | 'off';

export interface ShortcutStatus {
  shortcut: string;
  registered: boolean;
  error: string | null;
}

export interface PerchStatus {
  autoPerchEnabled: boolean;
  accessibilityTrusted: boolean;
  currentlyPerched: boolean;
  targetApp: string | null;
  targetSource: string | null;
}

export type MagicPhase =
  | 'idle'
  | 'suggest_ready'
  | 'awaiting_consent'
  | 'casting'
  | 'pasting_back'
  | 'success_undoable'
  | 'clipboard_fallback'
  | 'failed_recover';

export interface MagicStateView {
  phase: MagicPhase;
  bubbleText: string | null;
  canConfirmConsent: boolean;
  canTriggerCast: boolean;
  canUndo: boolean;
  shortcutLabel?: string;
  targetApp?: string | null;
  matchedRoleTitle?: string | null;
  canCancel?: boolean;
  canMuteApp?: boolean;
}

export type PointerSide = 'left' | 'right' | 'none';

export interface PopupPlacement {
  visible: boolean;
  pointerSide: PointerSide;
  x: number;
  y: number;
}

export interface CompanionPackFile {
  filename: string;
  content: string;
}

/** A companion file the back end found but could not use; it fell back alone. */

export interface CompanionFileProblem {
  file: string;
  reason: string;
}

export interface CompanionSnapshot {
  stamp: string;
  customOverlay: string | null;
  legacyOverride: string | null;
  externalPacks: CompanionPackFile[];
  configDir: string;
  /** Absent in the plain browser, which has no files. */
  fileProblems?: CompanionFileProblem[];
}

export interface CandidateRoleItem {
  id: string;
  title: string;
  spec: string;
}

export interface OptimizeRequest {
  rawInput: string;
  isAutoRole: boolean;
  roleId: string;
  thinkingMode: 'direct' | 'deep';
  triageMode: TriageMode;
  roleTitle: string;
  roleSystemSpec: string;
  candidateRoles: CandidateRoleItem[];
  uiLocale: Locale;
  apiBaseUrl: string;
  apiKey: string;
  modelName: string;
}

export interface OptimizeStreamEvent {
  delta: string;
  done: boolean;
  // Always null: a failed run rejects the command instead.
  error?: string | null;
  matchedRoleId?: string | null;
  matchedRoleTitle?: string | null;
  triageTriggered?: boolean;
  triageIntent?: string;
  triageAmbiguities?: string | null;
  missingHardTokens?: string[];
}

export interface ConnectionTestRequest {
  apiBaseUrl: string;
  apiKey: string;
  modelName: string;
  uiLocale: string;
}

export interface ConnectionTestResult {
  ok: boolean;
  latencyMs: number;
  message: string;
}

export interface UpdaterSettings {
  currentVersion: string;
  channel: ReleaseChannel;
  customUpdateEndpoint: string;
  installClientId: string;
  primaryEndpoint: string;
  fallbackEndpoint: string;
  canWriteAppBundle: boolean;
}

// The pages read a few members and hand the whole record back to the installer unchanged.
export interface AppUpdateInfo {
  version: string;
  notes: string;
  mandatory: boolean;
  fallbackBrowserUrl: string;
  [member: string]: unknown;
}

export interface UpdateCheckResult {
  available: boolean;
  update: AppUpdateInfo | null;
  errorMessage: string | null;
  currentVersion: string;
  channel: ReleaseChannel;
  rolloutBucket: number;
  checkedAtMs: number;
  errorCode: string | null;
}

export type UpdatePhase = 'downloading' | 'verifying' | 'done' | 'error';

export interface UpdateProgress {
  phase: UpdatePhase;
  // Absent while the download's size is unknown.
  percent?: number;
  downloadedBytes: number;
  totalBytes: number;
}

export interface UpdateInstallResult {
  ok: boolean;
  installedVersion: string | null;
  stagedPath: string | null;
  requiresManualDownload: boolean;
  fallbackBrowserUrl: string | null;
  errorCode: string | null;
  message: string;
}

export interface ActivityTick {
  ewmaKpm: number;
  state: ActivityState;
  sustainedTypingSecs: number;
  idleSecs: number;
  clipboardJustCopied: boolean;
  observedAtMs: number;
}

export interface KeyStrikeEvent {
  hand: 'left' | 'right';
  seq: number;
  kpm: number;
  state: ActivityState;
  observedAtMs: number;
}

export interface PetDragMotion {
  phase: 'started' | 'moving' | 'landed';
  vx: number;
  vy: number;
  railSliding: boolean;
}

export interface PetStroll {
  phase: 'walking' | 'stopped' | 'edge_peek';
  dir: -1 | 1;
}

export interface PetGaze {
  gx: number;
  gy: number;
}

export type PetTouchZone = 'head' | 'cheek' | 'tail';

export interface PetTouchFeedback {
  zone: PetTouchZone;
  comboCount: number;
  comboTriggered: boolean;
}

export interface PersonaSwitchedEvent {
  presetId: string | null;  // null when a tempo or the mute was chosen
  tempoMode: string | null;
  muted1h: boolean | null;
  bubbleText: string;
}

export type AgentStatus = 'thinking' | 'waiting' | 'done' | 'error' | 'idle';

export interface AgentStatusPayload {
  status: AgentStatus;
  agent: string | null;
  message: string | null;
}

export interface CompanionSample {
  seq: number;
  count: number;
  elapsedMs: number;
  idleMs: number;
  perched: boolean;
  targetChanged: boolean;
  enabled: boolean;
}

export interface CompanionSampleEvent {
  sample: CompanionSample;
  observedAtMs: number;
}

export type CompanionInterruptReason = 'focus' | 'drag' | 'disabled';
