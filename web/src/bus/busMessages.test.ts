import { describe, expect, it } from 'vitest';
import { BUS_MESSAGE_TYPES, readBusMessage } from './busMessages';

describe('readBusMessage', () => {
  it('knows the 13 message types', () => {
    expect(BUS_MESSAGE_TYPES).toHaveLength(13);
  });

  it.each([
    [{ type: 'LOCALE_CHANGED', locale: 'en' }, { type: 'LOCALE_CHANGED', locale: 'en' }],
    [{ type: 'LOCALE_CHANGED' }, null],
    [{ type: 'LOCALE_CHANGED', locale: 7 }, null],
    [{ type: 'PET_SKIN_CHANGED', skinId: 'jinli', extra: { big: true } }, { type: 'PET_SKIN_CHANGED', skinId: 'jinli' }],
    [{ type: 'OPTIMIZER_DONE', activeExpert: 'software_architect' }, { type: 'OPTIMIZER_DONE', activeExpert: 'software_architect' }],
    [{ type: 'COMPANION_GREET_FLASH', bubbleText: '✦ 早安' }, { type: 'COMPANION_GREET_FLASH', bubbleText: '✦ 早安' }],
    [{ type: 'OPTIMIZER_COPIED', activeExpert: 'x' }, { type: 'OPTIMIZER_COPIED' }],
    [{ type: 'CUSTOM_ART_UPDATED' }, { type: 'CUSTOM_ART_UPDATED' }],
    [{ type: 'toString' }, null],
    [{ type: 'SOMETHING_NEW' }, null],
    [{ type: 12 }, null],
    ['LOCALE_CHANGED', null],
    [null, null],
    [[{ type: 'OPTIMIZER_CLOSED' }], null],
  ])('%j reads as %j', (data, message) => {
    expect(readBusMessage(data)).toEqual(message);
  });
});
