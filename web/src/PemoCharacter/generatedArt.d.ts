// The face layout module is written by the art generator into the build folder (aliased as
// @pemo-art); its shape is declared here so the pages type-check before any art is drawn.
declare module '@pemo-art/web/faceLayout' {
  export type FaceMood = 'calm' | 'curious' | 'playful' | 'focused' | 'caring' | 'sleepy';
  export type FaceLayoutEntry = readonly [number, number, number, number?, number?];
  export type FaceMask = readonly [number, number, number, number, number, number];
  export interface FaceLayout {
    readonly tile: { readonly w: number; readonly h: number; readonly cx: number; readonly cy: number };
    readonly moods: readonly FaceMood[];
    readonly masks: readonly FaceMask[];
    readonly clips: Readonly<Record<string, readonly FaceLayoutEntry[]>>;
  }
  export const faceLayout: FaceLayout;
}
