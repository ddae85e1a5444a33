// The back end's events the pages listen to, with the payload each carries. Events without a
// payload carry null.
import type { ActivityTick, AgentStatusPayload, CompanionInterruptReason, CompanionSampleEvent, KeyStrikeEvent, MagicStateView, OptimizeStreamEvent, PersonaSwitchedEvent, PetDragMotion, PetGaze, PetStroll, PetTouchFeedback, PopupPlacement, UpdateCheckResult, UpdateProgress } from './records';

export interface HostEventPayloads {
  'pemo://activity-tick': ActivityTick;
  'pemo://key-strike': KeyStrikeEvent;
  'pemo://pet-drag-motion': PetDragMotion;
  'pemo://pet-drag-ended': null;
  'pemo://pet-stroll': PetStroll;
  'pemo://pet-gaze': PetGaze;
  'pemo://pet-dizzy': null;
  'pemo://pet-farewell': null;
  'pemo://pet-touch-feedback': PetTouchFeedback;
  'pemo://pet-pat-feedback': null;
  'pemo://companion-persona-switched': PersonaSwitchedEvent;
  'pemo://magic-state': MagicStateView;
  'pemo://agent-status': AgentStatusPayload;
  'pemo://optimizer-opened': PopupPlacement;
  'pemo://popup-placement': PopupPlacement;
  'pemo://optimizer-manual-height': boolean;
  'pemo://companion-sample': CompanionSampleEvent;
  'pemo://companion-interrupt': CompanionInterruptReason;
  'pemo://companion-overlay-updated': null;
  'pemo://companion-enabled-changed': boolean;
  'pemo://optimize-stream': OptimizeStreamEvent;
  'pemo://open-onboarding': null;
  'pemo://open-companion-settings': null;
  'pemo://update-available': UpdateCheckResult;
  'pemo://update-progress': UpdateProgress;
}

export type HostEventName = keyof HostEventPayloads;

export type HostEventHandlers = { [E in HostEventName]?: (payload: HostEventPayloads[E]) => void };
