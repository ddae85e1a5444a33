// The generation request in both modes. Inside the desktop program the back end does the work
// and streams events; in a plain browser the page preprocesses, builds the prompts, calls the
// model service itself and reads the directives off the stream.
import { expertRoleSpec, expertRoleTitle, type ExpertRole } from '../catalogues';
import {
  isDesktopHost,
  type CandidateRoleItem,
  type Locale,
  type OptimizeRequest,
  type TriageMode,
} from '../host';
import { streamOptimizePrompt } from '../host/commands';
import { DataLineReader } from './sseReader';
import { chatCompletionsEndpoint, resolveModelSettings, type ModelSettings } from '../shared/modelSettings';
import { missingTokens, preprocess } from './preprocess';
import { isGeneratorRole, protocolAppendix, removeLeadingFence, systemPrompt, userMessage } from './promptTemplates';
import { StreamHeaderParser } from './streamHeaderParser';
import type { ThinkingDepth } from './thinkingDepth';

export interface TriageResult {
  triggered: boolean;
  intent: string;
  ambiguities: string | null;
}

export interface GenerationParams {
  rawInput: string;
  isAutoRole: boolean;
  thinkingMode: ThinkingDepth;
  triageMode: TriageMode;
  role: ExpertRole;
  allRoles: readonly ExpertRole[];
  locale: Locale;
  settings: ModelSettings;
  onUpdate: (text: string) => void;
  onRoleMatched: (id: string, title: string) => void;
  onTriageResolved: (result: TriageResult) => void;
  onFidelityAudit: (missing: string[]) => void;
}

// Plain-browser time-outs, those of the back end's own request.
export interface StreamTimeouts {
  headMs: number;
  idleMs: number;
  totalMs: number;
}

export const STREAM_TIMEOUTS: StreamTimeouts = { headMs: 14_000, idleMs: 45_000, totalMs: 300_000 };
const ERROR_DETAIL_CODE_POINTS = 300;

export interface BrowserRequestOptions {
  fetch?: typeof fetch;
  signal?: AbortSignal;
  timeouts?: StreamTimeouts;
}

const TEXTS = {
  headTimeout: {
    en: 'Request timed out (14s). Please check your network or endpoint.',
    'zh-CN': '模型响应超时（14s），请检查网络或接口配置。',
  },
  stalled: {
    en: 'The model stopped answering; the text so far is kept.',
    'zh-CN': '模型长时间没有继续输出，已保留目前生成的内容。',
  },
  apiError: {
    en: (status: number, detail: string) => `API Error (${status}): ${detail}`,
    'zh-CN': (status: number, detail: string) => `接口返回错误 (${status})：${detail}`,
  },
};

function candidateRoles(roles: readonly ExpertRole[], locale: Locale): CandidateRoleItem[] {
  return roles.map((role) => ({ id: role.id, title: expertRoleTitle(role, locale), spec: expertRoleSpec(role, locale) }));
}

export function buildOptimizeRequest(params: GenerationParams): OptimizeRequest {
  const resolved = resolveModelSettings(params.settings);
  return {
    rawInput: params.rawInput.trim(),
    isAutoRole: params.isAutoRole,
    roleId: params.role.id,
    thinkingMode: params.thinkingMode,
    triageMode: params.triageMode,
    roleTitle: expertRoleTitle(params.role, params.locale),
    roleSystemSpec: expertRoleSpec(params.role, params.locale),
    candidateRoles: candidateRoles(params.allRoles, params.locale),
    uiLocale: params.locale,
    apiBaseUrl: resolved.apiBaseUrl,
    apiKey: resolved.apiKey,
    modelName: resolved.modelName,
  };
}

export async function generateInHost(params: GenerationParams): Promise<string> {
  let text = '';
  await streamOptimizePrompt(buildOptimizeRequest(params), (event) => {
    if (event.matchedRoleId) params.onRoleMatched(event.matchedRoleId, event.matchedRoleTitle ?? '');
    if (event.triageIntent) {
      params.onTriageResolved({ triggered: true, intent: event.triageIntent, ambiguities: event.triageAmbiguities ?? null });
    }
    if (event.delta) {
      text += event.delta;
      params.onUpdate(removeLeadingFence(text));
    }
    if (event.done) params.onFidelityAudit(event.missingHardTokens ?? []);
  });
  return removeLeadingFence(text).trim();
}

// Control characters are removed and a long body is cut, so an error page never floods the
// panel's error line.
export function errorDetail(body: string): string {
  const chars = Array.from(body.replace(/[\u0000-\u001F\u007F-\u009F]/g, ''));
  return chars.length > ERROR_DETAIL_CODE_POINTS ? chars.slice(0, ERROR_DETAIL_CODE_POINTS).join('') + '…' : chars.join('');
}

type AbortCause = 'head' | 'idle' | 'total' | 'caller';

// One abort for the whole request, whatever ends it, with the reason kept.
class RequestWatch {
  readonly controller = new AbortController();
  cause: AbortCause | null = null;
  private readonly timers = new Map<AbortCause, ReturnType<typeof setTimeout>>();

  constructor(
    private readonly timeouts: StreamTimeouts,
    private readonly callerSignal?: AbortSignal,
  ) {
    this.arm('head', timeouts.headMs);
    this.arm('total', timeouts.totalMs);
    if (callerSignal?.aborted) this.abort('caller');
    callerSignal?.addEventListener('abort', this.onCallerAbort);
  }

  private readonly onCallerAbort = () => this.abort('caller');

  headArrived(): void {
    this.clear('head');
    this.chunkArrived();
  }

  chunkArrived(): void {
    this.arm('idle', this.timeouts.idleMs);
  }

  release(): void {
    for (const cause of [...this.timers.keys()]) this.clear(cause);
    this.callerSignal?.removeEventListener('abort', this.onCallerAbort);
  }

  private arm(cause: AbortCause, ms: number): void {
    this.clear(cause);
    this.timers.set(
      cause,
      setTimeout(() => this.abort(cause), ms),
    );
  }

  private clear(cause: AbortCause): void {
    clearTimeout(this.timers.get(cause));
    this.timers.delete(cause);
  }

  private abort(cause: AbortCause): void {
    if (this.cause) return;
    this.cause = cause;
    this.controller.abort();
  }
}

function failureFor(watch: RequestWatch, locale: Locale, reason: unknown): Error {
  if (watch.cause === 'head') return new Error(TEXTS.headTimeout[locale]);
  if (watch.cause === 'idle' || watch.cause === 'total') return new Error(TEXTS.stalled[locale]);
  return reason instanceof Error ? reason : new Error(String(reason));
}

// Reads at most what the error line shows, then lets go of the body.
async function readErrorBody(response: Response, watch: RequestWatch): Promise<string> {
  if (!response.body) return '';
  const reader = response.body.getReader();
  const decoder = new TextDecoder('utf-8');
  let text = '';
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      watch.chunkArrived();
      text += decoder.decode(value, { stream: true });
      if (text.length > ERROR_DETAIL_CODE_POINTS * 4) break;
    }
  } catch {
    // What arrived is the detail.
  } finally {
    reader.cancel().catch(() => undefined);
  }
  return text;
}

export async function generateInBrowser(params: GenerationParams, options: BrowserRequestOptions = {}): Promise<string> {
  const resolved = resolveModelSettings(params.settings);
  const prepared = preprocess(params.rawInput, params.triageMode);
  const cleanedInput = prepared.losslessText || params.rawInput.trim();
  const inlineTriage = prepared.enableInlineTriage;
  const deep = params.thinkingMode === 'deep';
  const system = systemPrompt(params.isAutoRole, params.role.id, deep, inlineTriage);
  const user = userMessage({
    autoRole: params.isAutoRole,
    roleTitle: expertRoleTitle(params.role, params.locale),
    roleSpec: expertRoleSpec(params.role, params.locale),
    candidates: candidateRoles(params.allRoles, params.locale),
    mustKeepTokens: prepared.mustKeepTokens,
    inlineTriage,
    generatorRole: isGeneratorRole(params.role.id),
    cleanedInput,
  });
  const header = new StreamHeaderParser(params.role.id, params.isAutoRole, inlineTriage, {
    onRole: (role) => params.onRoleMatched(role.id, role.title),
    onTriage: (triage) => params.onTriageResolved({ triggered: true, ...triage }),
  });
  const feed = (texts: readonly string[]) => {
    if (texts.length === 0) return;
    for (const text of texts) header.feed(text);
    if (header.body) params.onUpdate(removeLeadingFence(header.body));
  };

  const watch = new RequestWatch(options.timeouts ?? STREAM_TIMEOUTS, options.signal);
  try {
    const response = await (options.fetch ?? fetch)(chatCompletionsEndpoint(resolved.apiBaseUrl), {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${resolved.apiKey}` },
      body: JSON.stringify({
        model: resolved.modelName,
        stream: true,
        temperature: 0.35,
        messages: [
          { role: 'system', content: system },
          { role: 'user', content: user },
        ],
      }),
      signal: watch.controller.signal,
    });
    watch.headArrived();
    if (!response.ok || !response.body) {
      const detail = errorDetail(await readErrorBody(response, watch));
      throw new Error(TEXTS.apiError[params.locale](response.status, detail));
    }
    const reader = response.body.getReader();
    const lines = new DataLineReader();
    try {
      while (!lines.done) {
        const { done, value } = await reader.read();
        if (done) break;
        watch.chunkArrived();
        feed(lines.push(value));
      }
      feed(lines.end());
    } finally {
      reader.cancel().catch(() => undefined);
    }
  } catch (reason) {
    throw failureFor(watch, params.locale, reason);
  } finally {
    watch.release();
  }

  header.finish();
  let result = removeLeadingFence(header.body).trim();
  if (deep && result) {
    const appendix = protocolAppendix(cleanedInput, result, header.effectiveRoleId);
    if (appendix) {
      result += appendix;
      params.onUpdate(result);
    }
  }
  params.onFidelityAudit(missingTokens(prepared.mustKeepTokens, result));
  return result;
}

export function generatePrompt(params: GenerationParams, options?: BrowserRequestOptions): Promise<string> {
  return isDesktopHost() ? generateInHost(params) : generateInBrowser(params, options);
}
