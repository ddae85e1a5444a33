// The 13 messages of the page bus. Messages arrive from other windows and tabs, so a received
// one is read back into this union: an unknown type or a missing field drops it.

export type FrontendBusMessage =
  | { type: 'LOCALE_CHANGED'; locale: string }
  | { type: 'OPTIMIZER_ROLE_CHANGED'; activeExpert: string }
  | { type: 'OPTIMIZER_THINKING_START'; activeExpert: string }
  | { type: 'OPTIMIZER_DONE'; activeExpert: string }
  | { type: 'OPTIMIZER_COPIED' }
  | { type: 'OPTIMIZER_CLOSED' }
  | { type: 'OPTIMIZER_TOGGLE' }
  | { type: 'OPEN_COMPANION_SETTINGS' }
  | { type: 'COMPANION_GREET_FLASH'; bubbleText: string }
  | { type: 'COMPANION_OVERLAY_UPDATED' }
  | { type: 'PET_SKIN_CHANGED'; skinId: string }
  | { type: 'PERSONAS_UPDATED' }
  | { type: 'CUSTOM_ART_UPDATED' };

export type FrontendBusMessageType = FrontendBusMessage['type'];

// The one text field each type carries, or null for the types without fields.
const FIELD_OF_TYPE: Record<FrontendBusMessageType, string | null> = {
  LOCALE_CHANGED: 'locale',
  OPTIMIZER_ROLE_CHANGED: 'activeExpert',
  OPTIMIZER_THINKING_START: 'activeExpert',
  OPTIMIZER_DONE: 'activeExpert',
  OPTIMIZER_COPIED: null,
  OPTIMIZER_CLOSED: null,
  OPTIMIZER_TOGGLE: null,
  OPEN_COMPANION_SETTINGS: null,
  COMPANION_GREET_FLASH: 'bubbleText',
  COMPANION_OVERLAY_UPDATED: null,
  PET_SKIN_CHANGED: 'skinId',
  PERSONAS_UPDATED: null,
  CUSTOM_ART_UPDATED: null,
};

export const BUS_MESSAGE_TYPES = Object.keys(FIELD_OF_TYPE) as FrontendBusMessageType[];

export function readBusMessage(data: unknown): FrontendBusMessage | null {
  if (!data || typeof data !== 'object') return null;
  const type = (data as { type?: unknown }).type;
  if (typeof type !== 'string' || !Object.prototype.hasOwnProperty.call(FIELD_OF_TYPE, type)) return null;
  const field = FIELD_OF_TYPE[type as FrontendBusMessageType];
  if (field === null) return { type } as FrontendBusMessage;
  const value = (data as Record<string, unknown>)[field];
  return typeof value === 'string' ? ({ type, [field]: value } as FrontendBusMessage) : null;
}
