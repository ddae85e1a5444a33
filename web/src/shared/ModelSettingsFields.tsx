// The model connection's fields: the provider, its key (and for a custom service its model and
// address), and the last connection test's result.
import type { ModelSettings } from './modelSettings';
import type { ConnectionTestResult } from '../host';
import type { UiStrings } from '../i18n';
import { TextField as Field } from './TextField';

export const BUILTIN_MODEL_ID = 'deepseek-flash';

export interface ModelSettingsFieldsProps {
  t: UiStrings;
  settings: ModelSettings;
  result: ConnectionTestResult | null;
  onChange(part: Partial<ModelSettings>): void;
}

export function ModelSettingsFields({ t, settings, result, onChange }: ModelSettingsFieldsProps) {
  const custom = settings.providerMode === 'custom';
  return (
    <>
      <div className="pemo-segmented-tabs" role="tablist">
        <button type="button" role="tab" aria-selected={!custom} className={custom ? 'pemo-seg-tab' : 'pemo-seg-tab is-active'} onClick={() => onChange({ providerMode: 'deepseek' })}>
          {t.modeDeepseekLabel}
        </button>
        <button type="button" role="tab" aria-selected={custom} className={custom ? 'pemo-seg-tab is-active' : 'pemo-seg-tab'} onClick={() => onChange({ providerMode: 'custom' })}>
          {t.modeCustomLabel}
        </button>
      </div>
      {custom ? (
        <>
          <div className="pemo-grid-2">
            <Field label={t.modelNameLabel} value={settings.customModelName} placeholder={t.customModelPlaceholder} onChange={(v) => onChange({ customModelName: v })} />
            <Field label={t.apiBaseUrlLabel} value={settings.customBaseUrl} placeholder={t.customBaseUrlPlaceholder} onChange={(v) => onChange({ customBaseUrl: v })} />
          </div>
          <Field label="API Key" type="password" value={settings.customApiKey} placeholder={t.apiKeyPlaceholder} onChange={(v) => onChange({ customApiKey: v })} />
        </>
      ) : (
        <Field label={`API Key (${BUILTIN_MODEL_ID})`} type="password" value={settings.deepseekApiKey} placeholder={t.apiKeyPlaceholder} onChange={(v) => onChange({ deepseekApiKey: v })} />
      )}
      {result && <p className={result.ok ? 'pemo-conn-status is-ok' : 'pemo-conn-status is-err'}>{result.message}</p>}
    </>
  );
}
