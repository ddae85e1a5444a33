// The time-of-day greetings: which slot the local hour is in, and the key that lets each slot
// greet once per calendar day.
import { greetingSlot, type GreetingSlot, type MotionState } from '../PemoCharacter';
import type { UiStrings } from '../i18n';

export interface Greeting {
  key: string;
  ambient: MotionState;
  ambientMs: number;
  text: keyof UiStrings;
  bubbleMs: number;
}

const BY_SLOT: Record<GreetingSlot, Omit<Greeting, 'key'>> = {
  morning: { ambient: 'stretch_break', ambientMs: 2250, text: 'bubbleMorning', bubbleMs: 3400 },
  afternoon: { ambient: 'sip_cocoa', ambientMs: 2650, text: 'bubbleAfternoon', bubbleMs: 3400 },
  late_night: { ambient: 'console_concern', ambientMs: 2100, text: 'bubbleLateNight', bubbleMs: 3600 },
};

// Local time, no zero padding: "2026-1-5:morning".
export function greetingAt(date: Date): Greeting | null {
  const slot = greetingSlot(date.getHours());
  if (!slot) return null;
  const key = `${date.getFullYear()}-${date.getMonth() + 1}-${date.getDate()}:${slot}`;
  return { key, ...BY_SLOT[slot] };
}
