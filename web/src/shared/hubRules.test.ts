import { describe, expect, it } from 'vitest';
import { answeredShortcut, autoCycleTarget, pieceChoice, readPerchStatus, volumeSettings } from './hubRules';
import { randomOutsideValues } from '../testing/randomOutsideValues';

describe('hub rules', () => {
  it.each([
    [55, 0.55, 0.4],
    [5, 0.05, 0.04],
    [100, 1, 0.72],
    [35, 0.35, 0.25],
  ])('volume %i%% sets interaction %f and typing %f', (percent, interaction, typing) => {
    expect(volumeSettings(percent)).toEqual({ interactionVolume: interaction, typingVolume: typing });
  });

  it.each([
    ['music_box', 'nocturne', 'music_box'],
    ['piano', 'nocturne', 'piano'],
    ['pebble', 'nocturne', 'piano'],
    ['chord_flow', 'auto_cycle', 'piano'],
  ] as const)('a piece chosen in %s mode plays in %s', (mode, piece, expected) => {
    expect(pieceChoice({ typingToneMode: mode }, piece)).toEqual({ typingToneMode: expected, pianoPiece: piece });
  });

  it('the shuffle button goes to auto-cycle and back to the last single piece', () => {
    expect(autoCycleTarget({ pianoPiece: 'canon' }, 'fur_elise')).toBe('auto_cycle');
    expect(autoCycleTarget({ pianoPiece: 'auto_cycle' }, 'canon')).toBe('canon');
    expect(autoCycleTarget({}, 'fur_elise')).toBe('auto_cycle');
  });

  it('reads a perch status only when both flags are booleans', () => {
    expect(readPerchStatus({ autoPerchEnabled: false, accessibilityTrusted: true, currentlyPerched: 'yes', targetApp: 7 })).toEqual({
      autoPerchEnabled: false,
      accessibilityTrusted: true,
      currentlyPerched: false,
      targetApp: null,
      targetSource: null,
    });
    expect(readPerchStatus({ autoPerchEnabled: 'true', accessibilityTrusted: true })).toBeNull();
    expect(readPerchStatus(null)).toBeNull();
    expect(answeredShortcut({ shortcut: '  ' })).toBeNull();
    expect(answeredShortcut({ shortcut: 'Ctrl+Alt+E' })).toBe('Ctrl+Alt+E');
  });

  it('reads any value the back end may send without throwing (seeded)', () => {
    const random = randomOutsideValues(32, ['autoPerchEnabled', 'accessibilityTrusted', 'shortcut', 'targetApp']);
    for (let i = 0; i < 3000; i++) {
      const value = random.value();
      const status = readPerchStatus(value);
      if (status) expect(typeof status.autoPerchEnabled).toBe('boolean');
      const shortcut = answeredShortcut(value);
      if (shortcut !== null) expect(shortcut.trim()).not.toBe('');
    }
  });
});
