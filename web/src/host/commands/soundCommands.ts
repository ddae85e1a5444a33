// Sound cues of the back end's audio engine. A plain browser plays none of them (the panel's own
// previews there are its business).
import { invokeAndForget } from '../commandPolicies';
import type { TypingToneMode } from '../records';

// Cues the pages send: "optimize_done", "typing_key_local", "bubble_pop".
export type InteractionCue = 'optimize_done' | 'typing_key_local' | 'bubble_pop';

export function playInteractionSfx(cue: InteractionCue): void {
  invokeAndForget('play_interaction_sfx', { cue });
}

export function previewTypingToneMode(mode: TypingToneMode, pianoPiece?: string | null): void {
  invokeAndForget('preview_typing_tone_mode', { mode, pianoPiece: pianoPiece ?? null });
}
