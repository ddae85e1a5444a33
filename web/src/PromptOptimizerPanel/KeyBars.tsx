// The bars shown above the input while the model settings are incomplete: the DeepSeek key typed in
// place, or a button to the custom model's settings.
import { UiDictionary } from '../i18n';
import { resolveModelSettings } from '../shared/modelSettings';
import type { PromptPanelModel } from './usePromptPanel';

export function KeyBars({ panel }: { panel: PromptPanelModel }) {
  const { modelSettings, updateModelSettings, locale } = panel.kept;
  const texts = UiDictionary[locale];
  if (resolveModelSettings(modelSettings).isComplete) return null;
  if (modelSettings.providerMode === 'deepseek') {
    return (
      <label className="pemo-inline-key-bar">
        <span className="pemo-inline-key-label">{texts.apiKeyBannerDeepseek}</span>
        <input
          ref={panel.keyField}
          className="pemo-text-input"
          type="password"
          value={modelSettings.deepseekApiKey}
          placeholder={texts.apiKeyPlaceholder}
          onChange={(e) => {
            updateModelSettings({ deepseekApiKey: e.target.value });
            panel.session.setError(null);
          }}
        />
      </label>
    );
  }
  return (
    <button type="button" className="pemo-inline-key-bar is-custom" onClick={() => panel.openSettings('model')}>
      {texts.missingCustomFieldsHint}
    </button>
  );
}
