// @vitest-environment jsdom
import { act, cleanup, render } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import type { PemoCharacterProps } from '../PemoCharacter';
import { installFakeIpc } from '../testing/fakeIpc';
import { removeWindowHost } from '../testing/fakeHost';
import type { ActivityState } from '../host';
import { PetWindowApp } from './PetWindowApp';

// Each render of the stage, with what it was asked to show; the drawing is the renderer's business.
const stageRenders: PemoCharacterProps[] = [];
vi.mock('../PemoCharacter', async (original) => ({
  ...(await original<typeof import('../PemoCharacter')>()),
  PemoCharacter: (props: PemoCharacterProps) => {
    stageRenders.push(props);
    return null;
  },
}));

beforeAll(async () => {
  await import('../host/core');
  await import('../host/event');
});

afterEach(() => {
  cleanup();
  stageRenders.length = 0;
  removeWindowHost();
});

const settle = () => act(() => new Promise((done) => setTimeout(done, 0)));

const tick = (state: ActivityState, idleSecs: number) => ({
  ewmaKpm: 0, state, sustainedTypingSecs: 0, idleSecs, clipboardJustCopied: false, observedAtMs: Date.now(),
});

async function mountedPet() {
  const host = installFakeIpc(window as unknown as Record<string, unknown>, { label: 'pet' });
  render(<PetWindowApp />);
  await settle();
  await settle();
  const deliver = (event: string, payload: unknown) => act(() => host.deliver(event, payload));
  return { host, deliver };
}

describe('the pet page at rest', () => {
  it('renders the stage for no activity event that leaves her picture as it is', async () => {
    const { host, deliver } = await mountedPet();
    expect(host.listenerCount()).toBeGreaterThan(0);
    deliver('pemo://activity-tick', tick('idle', 30));
    deliver('pemo://pet-gaze', { gx: 0.25, gy: -0.1 });
    const before = stageRenders.length;
    for (let second = 31; second < 61; second++) {
      deliver('pemo://activity-tick', tick('idle', second));
      deliver('pemo://pet-gaze', { gx: 0.25, gy: -0.1 });
    }
    expect(stageRenders.length).toBe(before);

    // The same stream does render once it changes what she shows.
    deliver('pemo://pet-gaze', { gx: -0.25, gy: -0.1 });
    deliver('pemo://activity-tick', tick('typing', 0));
    expect(stageRenders.length).toBeGreaterThan(before);
    expect(stageRenders.at(-1)).toMatchObject({ motionState: 'typing', gazeOffset: { x: -0.25, y: -0.1 } });
  });
});
