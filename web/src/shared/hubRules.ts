// The settings' small rules: how the volume slider maps onto the two volumes, what a piece choice
// does to the tone mode, and how the back end's perch answer is read.
import { AUTO_CYCLE_PIECE } from '../catalogues';
import { type AudioSettings } from '../userPreferences';
import { type PerchStatus, type TypingToneMode } from '../host';

export type SettingsTab = 'all' | 'sound' | 'model' | 'pet' | 'system';
export const SETTINGS_TABS: readonly SettingsTab[] = ['all', 'sound', 'model', 'pet', 'system'];

export const DEFAULT_PIECE = 'fur_elise';
export const APPLIED_LABEL_MS = 1800;
export const PERCH_REFRESH_MS = 1500;

export const INITIAL_PERCH_STATUS: PerchStatus = {
  autoPerchEnabled: true,
  accessibilityTrusted: false,
  currentlyPerched: false,
  targetApp: null,
  targetSource: null,
};

// Typing sits a little under the other cues, so the keys never drown the character's sounds.
export function volumeSettings(percent: number): Pick<AudioSettings, 'interactionVolume' | 'typingVolume'> {
  return { interactionVolume: percent / 100, typingVolume: Math.round(0.72 * percent) / 100 };
}

export function volumePercent(audio: Partial<AudioSettings> | undefined): number {
  return Math.round((audio?.interactionVolume ?? 0) * 100);
}

export function currentToneMode(audio: Partial<AudioSettings> | undefined): TypingToneMode {
  return audio?.typingToneMode ?? 'pebble';
}

export function currentPiece(audio: Partial<AudioSettings> | undefined): string {
  return audio?.pianoPiece || DEFAULT_PIECE;
}

export function playsPieces(mode: TypingToneMode): boolean {
  return mode === 'piano' || mode === 'music_box';
}

// Choosing a piece keeps the celesta when it is on, else plays it on the piano.
export function pieceChoice(audio: Partial<AudioSettings> | undefined, piece: string): Pick<AudioSettings, 'typingToneMode' | 'pianoPiece'> {
  return { typingToneMode: currentToneMode(audio) === 'music_box' ? 'music_box' : 'piano', pianoPiece: piece };
}

// The shuffle button switches between cycling through everything and the last single piece.
export function autoCycleTarget(audio: Partial<AudioSettings> | undefined, lastPiece: string): string {
  return currentPiece(audio) === AUTO_CYCLE_PIECE ? lastPiece : AUTO_CYCLE_PIECE;
}

// The back end's perch status; anything that is not one is no answer.
export function readPerchStatus(value: unknown): PerchStatus | null {
  if (!value || typeof value !== 'object') return null;
  const record = value as Record<string, unknown>;
  if (typeof record.autoPerchEnabled !== 'boolean' || typeof record.accessibilityTrusted !== 'boolean') return null;
  const text = (v: unknown) => (typeof v === 'string' ? v : null);
  return {
    autoPerchEnabled: record.autoPerchEnabled,
    accessibilityTrusted: record.accessibilityTrusted,
    currentlyPerched: record.currentlyPerched === true,
    targetApp: text(record.targetApp),
    targetSource: text(record.targetSource),
  };
}

// A shortcut the back end answered with, when it names one.
export function answeredShortcut(value: unknown): string | null {
  const shortcut = value && typeof value === 'object' ? (value as { shortcut?: unknown }).shortcut : null;
  return typeof shortcut === 'string' && shortcut.trim() !== '' ? shortcut : null;
}
