// The tone pack and pinned line manager of the companion settings.
export { PackManager, type PackManagerProps } from './PackManager';
export { overlayCapNotices } from './packManagerRules';
