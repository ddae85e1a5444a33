// Reads the one-line directives a model writes at the head of its answer ("@role:" in automatic
// role mode, "@triage:" when triage is on) off the stream, and passes the rest on as the body.
// The header ends at the first other line, or early when the text clearly is no directive:
// 8 characters not starting with "@", or 220 characters without a line break.
import { FALLBACK_ROLE_ID } from '../catalogues';
import { codePointLength } from './preprocess';

export interface RoleDirective {
  id: string;
  title: string;
}

export interface TriageDirective {
  intent: string;
  ambiguities: string | null;
}

const NO_AMBIGUITY = new Set(['', 'none', 'n/a', 'null']);
const NO_AMBIGUITY_EXACT = new Set(['无', '暂无', '-', '—']);
const EARLY_BODY_LENGTH = 8;
const HEADER_LINE_LIMIT = 220;

function normaliseAmbiguities(text: string): string | null {
  const trimmed = text.trim();
  return NO_AMBIGUITY.has(trimmed.toLowerCase()) || NO_AMBIGUITY_EXACT.has(trimmed) ? null : trimmed;
}

export function parseTriageDirective(line: string): TriageDirective | null {
  const text = line.trim();
  if (!text.startsWith('@triage:')) return null;
  const rest = text.slice('@triage:'.length).trim();
  if (!rest) return null;
  const bar = rest.indexOf('|');
  if (bar < 0) return { intent: rest, ambiguities: null };
  const intent = rest.slice(0, bar).trim();
  return intent ? { intent, ambiguities: normaliseAmbiguities(rest.slice(bar + 1)) } : null;
}

export function parseRoleDirective(line: string): RoleDirective | null {
  const text = line.trim();
  if (!text.startsWith('@role:')) return null;
  const [id = '', title = ''] = text.slice('@role:'.length).split('|');
  return { id: id.trim() || FALLBACK_ROLE_ID, title: title.trim() };
}

export interface HeaderCallbacks {
  onRole?: (directive: RoleDirective) => void;
  onTriage?: (directive: TriageDirective) => void;
}

const LEADING_LINE_FEEDS = /^(?:\r?\n)+/;

export class StreamHeaderParser {
  body = '';
  effectiveRoleId: string;
  private pending = '';
  private roleResolved: boolean;
  private triageResolved: boolean;

  constructor(
    activeRoleId: string,
    autoRole: boolean,
    inlineTriage: boolean,
    private readonly callbacks: HeaderCallbacks = {},
  ) {
    this.effectiveRoleId = activeRoleId;
    this.roleResolved = !autoRole;
    this.triageResolved = !inlineTriage;
  }

  get headerOpen(): boolean {
    return !this.roleResolved || !this.triageResolved;
  }

  feed(text: string): void {
    if (!this.headerOpen) {
      this.appendBody(text);
      return;
    }
    this.pending += text;
    this.readHeaderLines();
    if (!this.headerOpen && this.pending) {
      this.appendBody(this.pending);
      this.pending = '';
    }
  }

  // The line breaks between the directives and the body never open the body, however the
  // stream was cut into pieces.
  private appendBody(text: string): void {
    this.body += this.body ? text : text.replace(LEADING_LINE_FEEDS, '');
  }

  finish(): void {
    const rest = this.pending.trim();
    this.pending = '';
    if (!rest) return;
    const triage = parseTriageDirective(rest);
    if (triage) this.callbacks.onTriage?.(triage);
    else if (!rest.startsWith('@role:')) this.body += rest;
  }

  private closeHeader(): void {
    this.roleResolved = true;
    this.triageResolved = true;
  }

  private readHeaderLines(): void {
    while (this.headerOpen) {
      const lineEnd = this.pending.indexOf('\n');
      if (lineEnd < 0) {
        const lead = this.pending.trimStart();
        if (codePointLength(lead) >= EARLY_BODY_LENGTH && !lead.startsWith('@')) this.closeHeader();
        else if (codePointLength(this.pending) > HEADER_LINE_LIMIT) this.closeHeader();
        return;
      }
      const line = this.pending.slice(0, lineEnd).trim();
      this.pending = this.pending.slice(lineEnd + 1);
      if (!line) continue;
      const role = parseRoleDirective(line);
      if (role) {
        this.roleResolved = true;
        this.effectiveRoleId = role.id;
        this.callbacks.onRole?.(role);
        continue;
      }
      const triage = parseTriageDirective(line);
      if (triage) {
        this.closeHeader();
        this.callbacks.onTriage?.(triage);
        continue;
      }
      this.closeHeader();
      this.body += `${line}\n${this.pending}`;
      this.pending = '';
    }
  }
}
