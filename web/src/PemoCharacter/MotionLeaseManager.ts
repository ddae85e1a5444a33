// Arbitrates between the base activity state and timed overrides (clicks, pats, drags, greetings,
// the optimizer's progress, agent status): a request of lower rank cannot cut a higher one short.
import { MotionPriority, priorityOf, subRankOf, type MotionPriorityValue, type MotionState } from './motionCatalogue';

export interface MotionLease {
  state: MotionState;
  priority: MotionPriorityValue;
  subRank: number;
  startedAtMs: number;
  expiresAtMs: number;
  token: number;
}

export interface OverrideAnswer {
  accepted: boolean;
  restartClip: boolean;
  effectiveState: MotionState;
  token: number;
  impulseBounce: number;
}

// Two requests of the same rank this close together are one gesture: the second only extends.
export const EQUAL_PRIORITY_MERGE_MS = 90;
const MIN_LEASE_MS = 16;

export class MotionLeaseManager {
  baseState: MotionState = 'idle';
  lease: MotionLease | null = null;
  private nextToken = 1;

  setBaseState(state: MotionState, now: number): MotionState {
    this.expireIfNeeded(now);
    this.baseState = state;
    if (this.lease && (state === 'peeking' || priorityOf(state) > this.lease.priority)) this.lease = null;
    return this.current(now);
  }

  requestOverride(state: MotionState, holdMs: number, now: number): OverrideAnswer {
    this.expireIfNeeded(now);
    const lease = this.lease;
    const priority = priorityOf(state);
    const subRank = subRankOf(state);
    if (this.baseState === 'peeking' && state !== 'lifted' && state !== 'peeking') {
      return { accepted: false, restartClip: false, effectiveState: 'peeking', token: lease?.token ?? 0, impulseBounce: 0.018 };
    }
    if (lease && lease.priority > priority) {
      return { accepted: false, restartClip: false, effectiveState: lease.state, token: lease.token, impulseBounce: 0 };
    }
    if (lease && lease.priority === priority && subRank <= lease.subRank && now - lease.startedAtMs < EQUAL_PRIORITY_MERGE_MS) {
      lease.token = this.issueToken();
      lease.expiresAtMs = Math.max(lease.expiresAtMs, now + holdMs);
      return { accepted: true, restartClip: false, effectiveState: lease.state, token: lease.token, impulseBounce: 0.018 };
    }
    const token = this.issueToken();
    this.lease = { state, priority, subRank, startedAtMs: now, expiresAtMs: now + Math.max(MIN_LEASE_MS, holdMs), token };
    const impulseBounce = priority >= MotionPriority.P2_EXPLICIT ? 0.02 : 0.014;
    return { accepted: true, restartClip: true, effectiveState: state, token, impulseBounce };
  }

  completeToken(token: number, now: number): MotionState {
    this.expireIfNeeded(now);
    if (this.lease && this.lease.token === token) this.lease = null;
    return this.current(now);
  }

  cancelBelowOrEqual(priority: MotionPriorityValue, now: number): MotionState {
    this.expireIfNeeded(now);
    if (this.lease && this.lease.priority <= priority) this.lease = null;
    return this.current(now);
  }

  clearAll(): MotionState {
    this.lease = null;
    return this.baseState;
  }

  current(now: number): MotionState {
    this.expireIfNeeded(now);
    return this.lease ? this.lease.state : this.baseState;
  }

  hasActiveLease(now: number): boolean {
    this.expireIfNeeded(now);
    return this.lease !== null;
  }

  expireIfNeeded(now: number): void {
    if (this.lease && now >= this.lease.expiresAtMs) this.lease = null;
  }

  private issueToken(): number {
    this.nextToken += 1;
    return this.nextToken;
  }
}
