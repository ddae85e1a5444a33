// The workbench page and the pieces its tests drive directly.
export { KeySampler, type SampledKey } from './KeySampler';
export { TOOLBAR_MOTIONS, buttonHoldMs } from './manualHolds';
export { useWorkbenchSampler } from './useWorkbenchSampler';
export { WorkbenchMotion, type WorkbenchView } from './WorkbenchMotion';
export { WorkbenchPage } from './WorkbenchPage';
