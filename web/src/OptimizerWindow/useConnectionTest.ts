// The model connection test the settings and the first-run guide share: one run at a time shown,
// with the settings and language as they are when it starts; its result is shown in the language
// shown now.
import { useCallback, useMemo, useState } from 'react';
import type { ConnectionTestResult, Locale } from '../host';
import type { ConnectionTestState } from '../SettingsHub';
import { connectionResultIn, testModelConnection, type KeptValues } from '../PromptOptimizerPanel';

export function useConnectionTest(kept: () => KeptValues, locale: Locale): ConnectionTestState {
  const [isTesting, setTesting] = useState(false);
  const [result, setResult] = useState<ConnectionTestResult | null>(null);
  const run = useCallback(() => {
    setTesting(true);
    const { modelSettings, locale: asked } = kept();
    void testModelConnection(modelSettings, asked)
      .then(setResult)
      .finally(() => setTesting(false));
  }, [kept]);
  const shown = useMemo(() => result && connectionResultIn(result, locale), [result, locale]);
  return { isTesting, result: shown, run };
}
