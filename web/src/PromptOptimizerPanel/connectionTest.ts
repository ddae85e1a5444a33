// The model settings' connection test: the back end's command inside the desktop program, a
// tiny request of the page's own in a plain browser.
import { invokeCommand, isDesktopHost, rejectionText, type ConnectionTestResult, type Locale } from '../host';
import { UiDictionary } from '../i18n';
import { chatCompletionsEndpoint, resolveModelSettings, type ModelSettings } from '../shared/modelSettings';

const CONNECTION_TIMEOUT_MS = 8000;
const BODY_PREVIEW_CHARS = 140;

// A success in words, as the back end words it for the language it is told.
export function connectedMessage(latencyMs: number, locale: Locale): string {
  return locale === 'en' ? `Connected (${latencyMs} ms)` : `连接正常（${latencyMs} ms）`;
}

const INCOMPLETE_SETTINGS_HINTS = ['missingCustomFieldsHint', 'missingDeepseekKeyHint'] as const;

// A kept result as the current language shows it (the record itself is left as it came): a
// success is worded again from its latency, the page's own hints are looked up again; any other
// failure is the service's, the back end's or the browser's own text and is shown as it came.
export function connectionResultIn(result: ConnectionTestResult, locale: Locale): ConnectionTestResult {
  if (result.ok) return { ...result, message: connectedMessage(result.latencyMs, locale) };
  const hint = INCOMPLETE_SETTINGS_HINTS.find((key) => Object.values(UiDictionary).some((texts) => texts[key] === result.message));
  return hint ? { ...result, message: UiDictionary[locale][hint] } : result;
}

export async function testConnectionInHost(settings: ModelSettings, locale: Locale): Promise<ConnectionTestResult> {
  const { apiBaseUrl, apiKey, modelName } = resolveModelSettings(settings);
  try {
    return await invokeCommand<ConnectionTestResult>('test_llm_connection', { req: { apiBaseUrl, apiKey, modelName, uiLocale: locale } });
  } catch (reason) {
    throw new Error(rejectionText(reason));
  }
}

export async function testConnectionInBrowser(
  settings: ModelSettings,
  locale: Locale,
  fetcher: typeof fetch = fetch,
  now: () => number = () => performance.now(),
): Promise<ConnectionTestResult> {
  const { apiBaseUrl, apiKey, modelName } = resolveModelSettings(settings);
  const started = now();
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), CONNECTION_TIMEOUT_MS);
  try {
    const response = await fetcher(chatCompletionsEndpoint(apiBaseUrl), {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${apiKey}` },
      body: JSON.stringify({ model: modelName, stream: false, max_tokens: 4, messages: [{ role: 'user', content: 'ping' }] }),
      signal: controller.signal,
    });
    const latencyMs = Math.floor(now() - started);
    if (!response.ok) {
      const body = await response.text().catch(() => '');
      throw new Error(`HTTP ${response.status}: ${body.slice(0, BODY_PREVIEW_CHARS)}`);
    }
    response.body?.cancel().catch(() => undefined);
    return { ok: true, latencyMs, message: connectedMessage(latencyMs, locale) };
  } finally {
    clearTimeout(timer);
  }
}

// What the settings show: incomplete settings answer at once without a request, and a failure
// becomes a failed result carrying its message.
export async function testModelConnection(settings: ModelSettings, locale: Locale): Promise<ConnectionTestResult> {
  if (!resolveModelSettings(settings).isComplete) {
    const texts = UiDictionary[locale];
    return { ok: false, latencyMs: 0, message: settings.providerMode === 'custom' ? texts.missingCustomFieldsHint : texts.missingDeepseekKeyHint };
  }
  try {
    return await (isDesktopHost() ? testConnectionInHost(settings, locale) : testConnectionInBrowser(settings, locale));
  } catch (reason) {
    return { ok: false, latencyMs: 0, message: reason instanceof Error ? reason.message : rejectionText(reason) };
  }
}
