// The companion engine as a page hook: one session per component, the profile from the loader,
// and in the desktop program the back end's samples and interrupts.
import { useEffect, useMemo, useRef, useState } from 'react';
import { defaultCompanionProfile, watchCompanionProfile } from '../companionData';
import { isDesktopHost, subscribeHostEvents, type CompanionSample, type Locale } from '../host';
import type { CompanionView, RandomSource } from './companionTypes';
import { CompanionSession, type CompanionSnapshot } from './CompanionSession';

export interface CompanionHook extends CompanionView {
  bubble: string | null;
  cancelSerial: number;
  sample: (sample: CompanionSample, at?: number) => void;
  interrupt: () => void;
  /** Settles once the hook's event listeners are registered (at once in a plain browser). */
  subscribed: Promise<void>;
}

interface Latest {
  locale: Locale;
  blocked: () => boolean;
  onInterrupt?: (reason: string) => void;
}

function useSession(latest: { current: Latest }, random: RandomSource, setSnapshot: (s: CompanionSnapshot) => void) {
  const session = useRef<CompanionSession | null>(null);
  if (session.current === null) {
    session.current = new CompanionSession(defaultCompanionProfile, random, {
      locale: () => latest.current.locale,
      blocked: () => latest.current.blocked(),
      onInterrupt: (reason) => latest.current.onInterrupt?.(reason),
      changed: setSnapshot,
    });
  }
  return session.current;
}

function useSubscribed(): { promise: Promise<void>; resolve: () => void } {
  const deferred = useRef<{ promise: Promise<void>; resolve: () => void } | null>(null);
  if (deferred.current === null) {
    let resolve: () => void = () => undefined;
    const promise = new Promise<void>((settle) => (resolve = settle));
    deferred.current = { promise, resolve };
  }
  return deferred.current;
}

export function useCompanion(
  locale: Locale,
  blocked: () => boolean,
  onInterrupt?: (reason: string) => void,
  random: RandomSource = Math.random,
): CompanionHook {
  const latest = useRef<Latest>({ locale, blocked, onInterrupt });
  latest.current = { locale, blocked, onInterrupt };
  const [snapshot, setSnapshot] = useState<CompanionSnapshot | null>(null);
  const session = useSession(latest, random, setSnapshot);
  const subscribed = useSubscribed();

  useEffect(() => session.cancelPresentation(), [session, locale]);

  useEffect(() => {
    const stop = watchCompanionProfile((config) => session.takeConfig(config));
    return () => {
      stop();
      session.stopTimer();
    };
  }, [session]);

  useEffect(() => {
    if (!isDesktopHost()) {
      subscribed.resolve();
      return undefined;
    }
    let alive = true;
    const subscription = subscribeHostEvents({
      'pemo://companion-sample': (payload) => session.receiveSample(payload),
      'pemo://companion-interrupt': (reason) => session.receiveInterrupt(reason),
    });
    // Under strict mode the first subscription is released at once; only a live one counts.
    void subscription.settled.then(() => {
      if (alive) subscribed.resolve();
    });
    return () => {
      alive = false;
      subscription.release();
    };
  }, [session, subscribed]);

  // The feeding functions keep their identity for the hook's life, so a page may depend on them.
  const feed = useMemo(
    () => ({
      sample: (sample: CompanionSample, at?: number) => session.sample(sample, at),
      interrupt: () => session.interrupt(),
    }),
    [session],
  );
  const shown = snapshot ?? session.current();
  return useMemo(
    () => ({ ...shown.view, bubble: shown.bubble, cancelSerial: shown.cancelSerial, ...feed, subscribed: subscribed.promise }),
    [shown, feed, subscribed],
  );
}
