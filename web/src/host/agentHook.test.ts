import { describe, expect, it } from 'vitest';
import { agentStatusBubbleText, buildAgentHookText } from './agentHook';

describe('buildAgentHookText', () => {
  it.each([
    ['en', 'Task complete!', 'Waiting for confirmation~'],
    ['zh-CN', '任务已完成！', '等待你的确认～'],
    ['EN', '任务已完成！', '等待你的确认～'],
  ])('%s: five lines, two runnable reports with the messages', (locale, done, waiting) => {
    const lines = buildAgentHookText(locale).split('\n');
    expect(lines).toHaveLength(5);
    expect(lines[0]).toBe('# Claude Code (~/.claude/settings.json hooks) & Codex CLI (127.0.0.1:27431/agent-event)');
    expect(lines[1]).toBe('# 1) Stop / Done:');
    expect(lines[3]).toBe('# 2) Notification / Waiting:');
    const curl = "curl -s -m 2 -X POST http://127.0.0.1:27431/agent-event -H 'Content-Type: application/json' -d ";
    expect(lines[2]).toBe(`${curl}'${JSON.stringify({ status: 'done', agent: 'Claude', message: done })}'`);
    expect(lines[4]).toBe(`${curl}'${JSON.stringify({ status: 'waiting', agent: 'Claude', message: waiting })}'`);
    expect(buildAgentHookText(locale)).not.toMatch(/--notify|PemoDeskBuddy\.app/);
  });
});

describe('agentStatusBubbleText', () => {
  it.each([
    [{ status: 'done', agent: 'Codex', message: '' }, 'en', '✦ Codex task complete!'],
    [{ status: 'done', agent: ' Codex ', message: null }, 'zh-CN', '✦ Codex 任务已完成！'],
    [{ status: 'waiting', agent: null, message: '  Build passed  ' }, 'en', '✦ Build passed'],
    [{ status: 'waiting', agent: '', message: '构建通过' }, 'zh-CN', '✦ 构建通过'],
    [{ status: 'error', agent: 'Claude', message: 'tests failed' }, 'en', '✦ Claude：tests failed'],
    [{ status: 'idle', agent: 'Claude', message: 'still here' }, 'en', null],
    [{ status: 'thinking', agent: '  ', message: null }, 'en', '✦ AI is working…'],
    [{ status: 'thinking', agent: null, message: null }, 'zh-CN', '✦ AI 正在思考执行…'],
    [{ status: 'waiting', agent: 'Claude', message: null }, 'en', '✦ Claude awaits confirmation~'],
    [{ status: 'error', agent: 'Claude', message: null }, 'zh-CN', '✦ Claude 执行遇到问题～'],
    [{ status: 'toString', agent: 'x', message: null }, 'en', null],
    [{ status: 'paused', agent: 'x', message: null }, 'en', null],
  ] as const)('%j in %s → %j', (payload, locale, expected) => {
    expect(agentStatusBubbleText(payload as never, locale)).toBe(expected);
  });
});
