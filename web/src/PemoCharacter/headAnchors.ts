// Where the head is on every frame of every clip (from the art's face layout), for the face tile,
// the follower star and the role accessories.
import { faceLayout, type FaceLayoutEntry, type FaceMood } from '@pemo-art/web/faceLayout';

export type { FaceMood };
export { faceLayout };

export interface HeadAnchor {
  x: number;
  y: number;
  angleDeg: number;
  clipY: number;
}

export const PERCHED_CLIP_Y = 177.5;

export function layoutEntryOf(clip: string | null, frame: number): FaceLayoutEntry | null {
  const entries = clip ? faceLayout.clips[clip] : undefined;
  if (!entries || entries.length === 0) return null;
  const index = Math.min(entries.length - 1, Math.max(0, Math.floor(frame)));
  return entries[index];
}

export function headAnchorOf(clip: string | null, frame: number, perched: boolean): HeadAnchor {
  const entry = layoutEntryOf(clip, frame);
  const defaultClipY = perched ? PERCHED_CLIP_Y : 220;
  if (!entry) {
    return perched ? { x: 94, y: 140, angleDeg: 0.6, clipY: defaultClipY } : { x: 94, y: 91, angleDeg: 2.6, clipY: defaultClipY };
  }
  return { x: entry[0], y: entry[1], angleDeg: entry[2], clipY: entry[3] ?? defaultClipY };
}

export function moodIndexOf(mood: string | null | undefined): number {
  return mood ? faceLayout.moods.indexOf(mood as FaceMood) : -1;
}
