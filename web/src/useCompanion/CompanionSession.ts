// Binds one engine and one receiver to a page: feeds samples and interrupts, keeps the one view
// timer, and tells its owner when the published view, bubble or cancel serial changed.
import type { CompanionLocale, CompanionProfile } from '../companionData';
import type { CompanionSample } from '../host';
import { CompanionEngine } from './CompanionEngine';
import type { CompanionDecision, CompanionView, RandomSource } from './companionTypes';
import { INITIAL_COMPANION_VIEW, nextBubble, nextCompanionView } from './companionView';
import { SampleReceiver } from './SampleReceiver';

export interface CompanionSnapshot {
  view: CompanionView;
  bubble: string | null;
  cancelSerial: number;
}

/** What the session reads from its page at the moment it needs it. */
export interface CompanionSessionHost {
  locale(): CompanionLocale;
  blocked(): boolean;
  onInterrupt(reason: string): void;
  changed(snapshot: CompanionSnapshot): void;
}

export class CompanionSession {
  private readonly engine: CompanionEngine;
  private readonly receiver = new SampleReceiver();
  private snapshot: CompanionSnapshot = { view: INITIAL_COMPANION_VIEW, bubble: null, cancelSerial: 0 };
  private timer: ReturnType<typeof setTimeout> | null = null;
  private scheduledAt: number | null = null;

  constructor(
    initialConfig: CompanionProfile,
    random: RandomSource,
    private readonly host: CompanionSessionHost,
  ) {
    this.engine = new CompanionEngine(initialConfig, random);
  }

  current(): CompanionSnapshot {
    return this.snapshot;
  }

  /** Feeds one sample observed at page time `at`; dropped unseen while the page is blocked. */
  sample(sample: CompanionSample, at: number = performance.now()): void {
    if (this.host.blocked()) return;
    this.apply(this.engine.step(sample, at, new Date().getHours(), this.host.locale()));
  }

  /** Resets the engine and raises the cancel serial. */
  interrupt(): void {
    this.receiver.interrupt(Date.now());
    this.apply(this.engine.interrupt());
    this.publish({ ...this.snapshot, cancelSerial: this.snapshot.cancelSerial + 1 });
  }

  /** A `pemo://companion-sample` payload, as it arrived. */
  receiveSample(payload: unknown): void {
    const { reset, at } = this.receiver.receive(payload, Date.now(), performance.now());
    if (reset) {
      this.apply(this.engine.interrupt());
      if (!this.host.blocked()) this.host.onInterrupt('focus');
    }
    if (at !== null) this.sample((payload as { sample: CompanionSample }).sample, at);
  }

  /** A `pemo://companion-interrupt` payload: the reason text. */
  receiveInterrupt(reason: unknown): void {
    this.receiver.interrupt(Date.now());
    if (this.host.blocked()) this.apply(this.engine.interrupt());
    else this.interrupt();
    if (typeof reason === 'string') this.host.onInterrupt(reason);
  }

  /** Clears the bubble and the running performance (start, and every change of language). */
  cancelPresentation(): void {
    this.apply(this.engine.cancelPresentation());
  }

  takeConfig(config: CompanionProfile): void {
    this.apply(this.engine.replaceConfig(config));
  }

  stopTimer(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
    this.scheduledAt = null;
  }

  private apply(decision: CompanionDecision): void {
    const view = nextCompanionView(this.snapshot.view, decision);
    const bubble = nextBubble(this.snapshot.bubble, decision);
    if (view !== this.snapshot.view || bubble !== this.snapshot.bubble) this.publish({ ...this.snapshot, view, bubble });
    if (decision.nextChangeAtMs !== this.scheduledAt) this.schedule(decision.nextChangeAtMs);
  }

  private schedule(at: number | null): void {
    this.stopTimer();
    if (at === null) return;
    this.scheduledAt = at;
    const delay = Math.max(0, Math.ceil(at - performance.now()));
    this.timer = setTimeout(() => {
      this.timer = null;
      this.scheduledAt = null;
      this.apply(this.engine.viewAt(Math.max(at, performance.now())));
    }, delay);
  }

  private publish(snapshot: CompanionSnapshot): void {
    this.snapshot = snapshot;
    this.host.changed(snapshot);
  }
}
