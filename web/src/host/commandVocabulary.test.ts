import { describe, expect, it } from 'vitest';
import type { HostEventName } from './hostEvents';
import { COMMANDS, EVENTS, type CommandArgKey, type EventName } from './commandVocabulary';

// Compile-time: every event the pages' typed event map listens to is one the back end broadcasts.
type Same<A, B> = [A] extends [B] ? ([B] extends [A] ? true : false) : false;
const eventMapWithinCatalogue: [HostEventName] extends [EventName] ? true : false = true;
const gripKeys: Same<CommandArgKey<'resize_optimizer_from_grip'>, 'x' | 'y' | 'width' | 'height' | 'finished'> = true;

describe('command vocabulary', () => {
  it('names 55 commands, five of them tasks, and 26 distinct events', () => {
    const commands = Object.values(COMMANDS);
    expect(commands).toHaveLength(55);
    expect(commands.filter((c) => c.runs === 'async')).toHaveLength(5);
    const events = new Set<string>(Object.values(EVENTS));
    expect(events.size).toBe(26);
    expect(events.has('pemo://bus')).toBe(false);
    expect(eventMapWithinCatalogue && gripKeys).toBe(true);
  });
});
