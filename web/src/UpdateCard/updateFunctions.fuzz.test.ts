// The readers of the back end's update answers and events against seeded random values: none
// throws, what they keep is safe to show, and a failed check never reads as "up to date".
import { describe, expect, it } from 'vitest';
import { randomOutsideValues } from '../testing/randomOutsideValues';
import { UiDictionary } from '../i18n';
import {
  checkMessageText,
  manualCheckOutcome,
  readInstallResult,
  readUpdateOffer,
  readUpdateProgress,
  updateBarWidth,
  updateProgressText,
} from './updateFunctions';

const ROUNDS = 2000;
const WORDS = ['version', 'notes', 'mandatory', 'fallbackBrowserUrl', 'available', 'update', 'errorMessage', 'phase', 'percent',
  'downloading', 'verifying', 'done', 'error', 'ok', 'requiresManualDownload', 'message', '2.2.0', 'v9.9.9'];

describe('update answers from outside', () => {
  it('offers, progress, install answers and check answers are read without throwing', () => {
    const random = randomOutsideValues(32, WORDS);
    for (let i = 0; i < ROUNDS; i++) {
      const value = random.value();
      const offer = readUpdateOffer(value);
      if (offer) {
        expect(offer.version.trim()).toBe(offer.version);
        expect(offer.version).not.toBe('');
        expect(typeof offer.notes).toBe('string');
        expect(typeof offer.mandatory).toBe('boolean');
      }
      const progress = readUpdateProgress(value);
      const width = updateBarWidth(progress, i % 2 === 0);
      expect(width >= 0 && width <= 100).toBe(true);
      expect(updateProgressText(progress, UiDictionary.en)).not.toBe('');
      const result = readInstallResult(value);
      if (result) expect(typeof result.message).toBe('string');
      const outcome = manualCheckOutcome(value, true);
      if ('message' in outcome && checkMessageText(outcome.message, UiDictionary.en) === UiDictionary.en.updaterUpToDateText) {
        expect((value as { available?: unknown }).available).toBe(false);
      }
    }
  });
});
