// @vitest-environment jsdom
import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { PemoCharacterProps } from '../PemoCharacter';
import { defaultCompanionProfile, type CompanionProfile } from '../companionData';
import { UiDictionary } from '../i18n';
import { type Locale } from '../host';
import { CompanionPreview } from './CompanionPreview';

// The character itself is the renderer's business; here only what it is asked to play counts.
const shown: PemoCharacterProps[] = [];
vi.mock('../PemoCharacter', () => ({
  PemoCharacter: (props: PemoCharacterProps) => {
    shown.push(props);
    return null;
  },
}));

afterEach(() => {
  cleanup();
  shown.length = 0;
});

const lastProps = () => shown.at(-1)!;

// The default script, with one arrival line that two arrival rules can speak and one late-night line.
function fixtureProfile(): CompanionProfile {
  const profile = structuredClone(defaultCompanionProfile) as CompanionProfile;
  const night = profile.dialogue.filter((l) => l.scenes.includes('night'));
  profile.dialogue = profile.dialogue.filter((l) => !l.scenes.includes('night') || l === night[0]);
  profile.dialogue.find((l) => l.id === 'line.arrive.perch')!.emotions = ['calm', 'curious'];
  return profile;
}

function mount(locale: Locale = 'en', profile = defaultCompanionProfile) {
  const view = render(<CompanionPreview profile={profile} locale={locale} activeExpert="software_architect" t={UiDictionary[locale].companionPreview} />);
  const [sceneSelect, lineSelect] = view.container.querySelectorAll('select');
  const button = (text: string) => [...view.container.querySelectorAll('button')].find((b) => b.textContent === text) ?? null;
  const text = (selector: string) => view.container.querySelector(selector)?.textContent ?? null;
  const figureState = () => view.container.querySelector('.pemo-preview-figure')?.getAttribute('data-preview-state');
  return { view, sceneSelect, lineSelect, button, text, figureState };
}

const t = UiDictionary.en.companionPreview;

describe('CompanionPreview', () => {
  it('opens on the arrival scene, its first line and first reaction, perched', () => {
    const p = mount();
    const first = defaultCompanionProfile.dialogue.find((l) => l.scenes.includes('arrive'))!;
    expect((p.sceneSelect as HTMLSelectElement).value).toBe('arrive');
    expect(p.text('.pemo-preview-line')).toBe(first.text.en);
    expect(p.text('.pemo-preview-speaker')).toBe(defaultCompanionProfile.persona.name.en);
    expect(p.figureState()).toBe('ready');
    expect(lastProps()).toMatchObject({ motionState: 'peeking', expression: 'calm', interactive: false, ambient: null });
    expect(lastProps().wallPose).toMatchObject({ clip: 'peeking_loop', speed: 1.25, fallbackClip: 'peeking_loop', gesture: 'ear' });
    expect(p.text('.pemo-preview-performance')).toBe(`${t.expression}${t.emotions.calm}${t.action}${t.poses.peeking_loop} · ${t.gestures.ear}`);
  });

  it('labels lines by position, count and length', () => {
    const p = mount('zh-CN');
    const labels = [...(p.lineSelect as HTMLSelectElement).options].map((o) => o.textContent);
    expect(labels[1]).toBe(`2/9 · ${UiDictionary['zh-CN'].companionPreview.lengths[defaultCompanionProfile.dialogue.filter((l) => l.scenes.includes('arrive'))[1].length]}`);
    expect(labels).toHaveLength(9);
  });

  it.each([
    { scene: 'idle', state: 'offWall', motion: 'idle', ambient: null, pose: 'idle' },
    { scene: 'break', state: 'offWall', motion: 'idle', ambient: null, pose: 'idle' },
    { scene: 'longIdle', state: 'offWall', motion: 'sleepy', ambient: null, pose: 'sleepy' },
    { scene: 'leave', state: 'offWall', motion: 'idle', ambient: null, pose: 'idle' },
    { scene: 'rest', state: 'resting', motion: 'peeking', ambient: null, pose: 'peeking_rest_loop' },
  ])('$scene plays $motion in $state', ({ scene, state, motion, ambient, pose }) => {
    const p = mount();
    fireEvent.change(p.sceneSelect, { target: { value: scene } });
    expect(p.figureState()).toBe(state);
    expect(lastProps().motionState).toBe(motion);
    expect(lastProps().ambient).toEqual(ambient);
    if (state === 'offWall') expect(lastProps().wallPose).toBeNull();
    expect(p.text('.pemo-preview-performance')).toContain(t.poses[pose as keyof typeof t.poses]);
  });

  it('an off-wall reaction with a gesture other than still plays it as the ambient gesture', () => {
    const p = mount();
    fireEvent.change(p.sceneSelect, { target: { value: 'idle' } });
    const listening = defaultCompanionProfile.dialogue.filter((l) => l.scenes.includes('idle')).find((l) => l.emotions.includes('curious'))!;
    fireEvent.change(p.lineSelect, { target: { value: listening.id } });
    expect(p.figureState()).toBe('offWall');
    expect(lastProps().ambient).toMatchObject({ gesture: 'ear', durationMs: expect.any(Number) });
  });

  it('a scene change resets the line, a line change the reaction; each take restarts the gesture', () => {
    const profile = fixtureProfile();
    const p = mount('en', profile);
    expect(p.button(t.nextAction)).not.toBeNull();
    fireEvent.click(p.button(t.nextAction)!);
    expect(lastProps().expression).toBe('curious');
    const switched = lastProps().wallPose!.serial;
    fireEvent.click(p.button(t.next)!);
    const second = profile.dialogue.filter((l) => l.scenes.includes('arrive'))[1];
    expect(p.text('.pemo-preview-line')).toBe(second.text.en);
    expect(lastProps().wallPose!.serial).toBeGreaterThan(switched!);
    fireEvent.change(p.lineSelect, { target: { value: 'line.arrive.perch' } });
    expect(lastProps().expression).toBe('calm');
    fireEvent.change(p.sceneSelect, { target: { value: 'tap' } });
    fireEvent.change(p.sceneSelect, { target: { value: 'arrive' } });
    expect((p.lineSelect as HTMLSelectElement).value).toBe(profile.dialogue.find((l) => l.scenes.includes('arrive'))!.id);
  });

  it('next line wraps around the scene', () => {
    const p = mount();
    const lines = defaultCompanionProfile.dialogue.filter((l) => l.scenes.includes('arrive'));
    for (let i = 1; i < lines.length; i += 1) fireEvent.click(p.button(t.next)!);
    expect(p.text('.pemo-preview-line')).toBe(lines.at(-1)!.text.en);
    fireEvent.click(p.button(t.next)!);
    expect(p.text('.pemo-preview-line')).toBe(lines[0].text.en);
  });

  it('one line disables next line; one reaction leaves out switch action', () => {
    const p = mount('en', fixtureProfile());
    fireEvent.change(p.sceneSelect, { target: { value: 'night' } });
    expect((p.button(t.next) as HTMLButtonElement).disabled).toBe(true);
    expect(p.button(t.nextAction)).toBeNull();
  });

  it('replay drops what the character shows and restarts the take', () => {
    const p = mount();
    const before = lastProps();
    fireEvent.click(p.button(t.replay)!);
    expect(lastProps().cancelSerial).toBe((before.cancelSerial ?? 0) + 1);
    expect(lastProps().wallPose!.serial).toBe(before.wallPose!.serial! + 1);
  });

  it('a language change replays in the other language', () => {
    const p = mount();
    const serial = lastProps().wallPose!.serial!;
    const zh = UiDictionary['zh-CN'].companionPreview;
    act(() => {
      p.view.rerender(<CompanionPreview profile={defaultCompanionProfile} locale="zh-CN" activeExpert="software_architect" t={zh} />);
    });
    expect(p.text('.pemo-preview-line')).toBe(defaultCompanionProfile.dialogue.find((l) => l.scenes.includes('arrive'))!.text['zh-CN']);
    expect(p.view.container.querySelector('.pemo-preview-caption')?.getAttribute('lang')).toBe('zh-CN');
    expect(lastProps().wallPose!.serial).toBe(serial + 1);
  });

  it('the figure is hidden from assistive technology and the take is a polite atomic live region', () => {
    const p = mount();
    expect(p.view.container.querySelector('.pemo-preview-figure')?.getAttribute('aria-hidden')).toBe('true');
    const live = p.view.container.querySelector('[aria-live]');
    expect([live?.getAttribute('aria-live'), live?.getAttribute('aria-atomic')]).toEqual(['polite', 'true']);
    expect(live?.querySelector('.pemo-preview-line')).not.toBeNull();
  });
});
