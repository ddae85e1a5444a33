// Thinking depth per expert role. Five roles default to "direct"; every other role (custom roles
// too) defaults to "deep" and shares one stored choice under the key "rigor", so switching depth
// on one analytic role switches it for all of them.
import { hasBrowserStorage, readStoredJson, writeStoredText } from '../host';

export type ThinkingDepth = 'direct' | 'deep';
export type DepthMap = Record<string, ThinkingDepth>;

export const DEPTH_MAP_KEY = 'pemo_thinking_depth_map_v1';
export const SHARED_DEPTH_KEY = 'rigor';

const DIRECT_BY_DEFAULT = new Set(['official_document', 'copywriting_strategist', 'image_generator', 'video_generator', 'visual_director']);

export function isDepth(value: unknown): value is ThinkingDepth {
  return value === 'direct' || value === 'deep';
}

export function defaultDepth(roleId: string): ThinkingDepth {
  return DIRECT_BY_DEFAULT.has(roleId) ? 'direct' : 'deep';
}

export function depthKey(roleId: string): string {
  return DIRECT_BY_DEFAULT.has(roleId) ? roleId : SHARED_DEPTH_KEY;
}

export function effectiveDepth(roleId: string, map: DepthMap, override?: unknown): ThinkingDepth {
  if (isDepth(override)) return override;
  const stored = map[depthKey(roleId)];
  return isDepth(stored) ? stored : defaultDepth(roleId);
}

export function withDepth(map: DepthMap, roleId: string, depth: ThinkingDepth): DepthMap {
  return { ...map, [depthKey(roleId)]: depth };
}

// Keeps only the entries whose value is a depth; anything else reads as an empty map.
export function normaliseDepthMap(value: unknown): DepthMap {
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return {};
  const map: DepthMap = {};
  for (const [key, depth] of Object.entries(value)) if (isDepth(depth)) map[key] = depth;
  return map;
}

export function loadDepthMap(): DepthMap {
  return hasBrowserStorage() ? normaliseDepthMap(readStoredJson(DEPTH_MAP_KEY)) : {};
}

export function saveDepthMap(map: DepthMap): void {
  writeStoredText(DEPTH_MAP_KEY, JSON.stringify(map));
}
