// @vitest-environment jsdom
// The hub state alone: the panel shortcut the back end reports, which the first-run guide names.
import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { installFakeIpc } from '../testing/fakeIpc';
import { readPreferencesMirror } from '../userPreferences';
import { useSettingsHub, type HubPanel } from './useSettingsHub';

const settle = () => act(() => new Promise((done) => setTimeout(done, 0)));

function panel(): HubPanel {
  return {
    desktop: true,
    locale: 'en',
    prefs: readPreferencesMirror(),
    onboardingOpen: false,
    focusSignal: 0,
    writePreferences: vi.fn(),
    adoptPreferences: vi.fn(),
    showError: vi.fn(),
    celebrate: vi.fn(),
  };
}

beforeAll(async () => {
  await import('../host/core');
});

afterEach(() => {
  delete (window as unknown as Record<string, unknown>).__PEMO_IPC__;
});

describe('the reported panel shortcut', () => {
  it('is what the back end reports at start and after an apply, and fills the draft', async () => {
    const host = installFakeIpc(window as unknown as Record<string, unknown>, {
      label: 'optimizer',
      answers: {
        get_global_shortcut_status: { resolve: { shortcut: 'Alt+S', registered: true, error: null } },
        update_global_shortcut: { resolve: { shortcut: 'Ctrl+Alt+P', registered: true, error: null } },
      },
    });
    const { result } = renderHook(() => useSettingsHub(panel()));
    expect(result.current.reportedPanelShortcut).toBeNull();
    await settle();
    expect(result.current.reportedPanelShortcut).toBe('Alt+S');
    expect(result.current.panelShortcutDraft).toBe('Alt+S');
    act(() => result.current.setPanelShortcutDraft(' ctrl+alt+p '));
    await act(() => result.current.applyPanelShortcut());
    expect(host.calls.filter((c) => c.command === 'update_global_shortcut').map((c) => c.args)).toEqual([{ shortcut: 'ctrl+alt+p' }]);
    expect(result.current.reportedPanelShortcut).toBe('Ctrl+Alt+P');
  });

  it('stays unknown in a plain browser', async () => {
    const { result } = renderHook(() => useSettingsHub({ ...panel(), desktop: false }));
    await settle();
    expect(result.current.reportedPanelShortcut).toBeNull();
    expect(result.current.panelShortcutDraft).toBe('Alt+Space');
  });
});
