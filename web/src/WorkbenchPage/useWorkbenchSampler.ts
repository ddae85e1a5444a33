// Feeds the page's own keyboard, IME and pointer activity to a KeySampler and flushes it every
// 225 ms while the page may be sampled: visible, focused, not in a password field, companion on.
import { useEffect, useRef, useState } from 'react';
import { readBrowserCompanionEnabled, subscribeCompanionEnabled } from '../companionData';
import { type CompanionSample } from '../host';
import { KeySampler } from './KeySampler';

const FLUSH_INTERVAL_MS = 225;
// Typing into the settings' scene preview rehearses lines; it is not activity.
const PREVIEW_ATTRIBUTE = 'data-companion-preview';

export interface SamplerCallbacks {
  perched: () => boolean;
  sample: (sample: CompanionSample, wheel: boolean) => void;
  cancel: () => void;
  copied: () => void;
}

function isPasswordField(element: Element | null): boolean {
  return element instanceof HTMLInputElement && element.type === 'password';
}

function isEligible(): boolean {
  return document.visibilityState === 'visible' && document.hasFocus() && !isPasswordField(document.activeElement);
}

function isCounted(event: Event): boolean {
  const target = event.target;
  const insidePreview = target instanceof Element && target.closest(`[${PREVIEW_ATTRIBUTE}]`) !== null;
  return isEligible() && !insidePreview;
}

function useCompanionEnabled(): boolean {
  const [enabled, setEnabled] = useState(readBrowserCompanionEnabled);
  useEffect(() => subscribeCompanionEnabled(() => setEnabled(readBrowserCompanionEnabled())), []);
  return enabled;
}

function listen(target: EventTarget, type: string, handler: (event: Event) => void, options: AddEventListenerOptions): () => void {
  target.addEventListener(type, handler, options);
  return () => target.removeEventListener(type, handler, options);
}

export function useWorkbenchSampler(callbacks: SamplerCallbacks): void {
  const latest = useRef(callbacks);
  latest.current = callbacks;
  const enabled = useCompanionEnabled();

  useEffect(() => {
    const sampler = new KeySampler(performance.now());
    let wheel = false;
    let composing = false;
    const stop = () => {
      sampler.reset(performance.now());
      wheel = false;
      composing = false;
      latest.current.cancel();
    };
    if (!enabled) {
      stop();
      return undefined;
    }
    const capture = { capture: true };
    const passive = { capture: true, passive: true };
    const onPointer = (event: Event) => {
      if (isCounted(event)) sampler.pointer();
    };
    const resumeOrStop = () => (isEligible() ? sampler.reset(performance.now()) : stop());
    const removers = [
      listen(window, 'keydown', (event) => {
        if (!composing && isCounted(event)) sampler.key(event as KeyboardEvent, performance.now());
      }, capture),
      listen(window, 'compositionstart', (event) => {
        if (!isCounted(event)) return;
        sampler.startComposition(performance.now());
        composing = true;
      }, capture),
      listen(window, 'compositionend', (event) => {
        if (composing && isCounted(event)) sampler.committedComposition();
        composing = false;
      }, capture),
      listen(window, 'pointermove', onPointer, passive),
      listen(window, 'pointerdown', onPointer, passive),
      listen(window, 'wheel', (event) => {
        if (!isCounted(event)) return;
        sampler.pointer();
        wheel = true;
      }, passive),
      listen(window, 'copy', (event) => {
        if (!isCounted(event)) return;
        sampler.pointer();
        latest.current.copied();
      }, capture),
      listen(window, 'focus', resumeOrStop, {}),
      listen(document, 'visibilitychange', resumeOrStop, capture),
      listen(document, 'focusin', () => {
        if (!isEligible()) stop();
      }, capture),
      listen(window, 'blur', stop, {}),
    ];
    sampler.reset(performance.now());
    const interval = setInterval(() => {
      if (!isEligible()) return;
      latest.current.sample(sampler.flush(performance.now(), latest.current.perched()), wheel);
      wheel = false;
    }, FLUSH_INTERVAL_MS);
    return () => {
      removers.forEach((remove) => remove());
      clearInterval(interval);
      sampler.reset(performance.now());
    };
  }, [enabled]);
}
