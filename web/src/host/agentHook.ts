// What the pages say about coding agents: the hook snippet the agent settings copy for the user
// to paste into an agent's hook configuration, and the bubble for each reported status.
import type { AgentStatusPayload } from './records';

export const AGENT_BRIDGE_HOST = '127.0.0.1';
export const AGENT_BRIDGE_PORT = 27431;
export const AGENT_EVENT_ROUTE = '/agent-event';

const HOOK_MESSAGES = {
  en: { done: 'Task complete!', waiting: 'Waiting for confirmation~' },
  'zh-CN': { done: '任务已完成！', waiting: '等待你的确认～' },
} as const;

// One report to the loopback bridge, as a command that works in any shell with curl. It waits
// at most 2 s, so an agent never hangs when the program is not running.
function hookCommand(status: 'done' | 'waiting', message: string): string {
  const body = JSON.stringify({ status, agent: 'Claude', message });
  const url = `http://${AGENT_BRIDGE_HOST}:${AGENT_BRIDGE_PORT}${AGENT_EVENT_ROUTE}`;
  return `curl -s -m 2 -X POST ${url} -H 'Content-Type: application/json' -d '${body}'`;
}

export function buildAgentHookText(locale: string): string {
  const messages = locale === 'en' ? HOOK_MESSAGES.en : HOOK_MESSAGES['zh-CN'];
  return [
    `# Claude Code (~/.claude/settings.json hooks) & Codex CLI (${AGENT_BRIDGE_HOST}:${AGENT_BRIDGE_PORT}${AGENT_EVENT_ROUTE})`,
    '# 1) Stop / Done:',
    hookCommand('done', messages.done),
    '# 2) Notification / Waiting:',
    hookCommand('waiting', messages.waiting),
  ].join('\n');
}

const STATUS_TEXTS: Record<string, { en: (name: string) => string; zh: (name: string) => string }> = {
  thinking: { en: (n) => `✦ ${n} is working…`, zh: (n) => `✦ ${n} 正在思考执行…` },
  waiting: { en: (n) => `✦ ${n} awaits confirmation~`, zh: (n) => `✦ ${n} 等待你的确认～` },
  done: { en: (n) => `✦ ${n} task complete!`, zh: (n) => `✦ ${n} 任务已完成！` },
  error: { en: (n) => `✦ ${n} hit an error~`, zh: (n) => `✦ ${n} 执行遇到问题～` },
};

const trimmed = (v: unknown) => (typeof v === 'string' ? v.trim() : '');

// The bubble for a reported status, or null for "idle" and unknown statuses.
export function agentStatusBubbleText(payload: Partial<AgentStatusPayload>, locale: string): string | null {
  if (payload.status === 'idle') return null;
  const agent = trimmed(payload.agent);
  const message = trimmed(payload.message);
  if (message) return agent ? `✦ ${agent}：${message}` : `✦ ${message}`;
  const texts = typeof payload.status === 'string' && Object.prototype.hasOwnProperty.call(STATUS_TEXTS, payload.status)
    ? STATUS_TEXTS[payload.status]
    : undefined;
  if (!texts) return null;
  const name = agent || 'AI';
  return locale === 'en' ? texts.en(name) : texts.zh(name);
}
