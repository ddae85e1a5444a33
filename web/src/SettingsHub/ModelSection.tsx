// The model connection: provider, key and service, with the connection test.
import { Cpu } from 'lucide-react';
import type { ModelSettings } from '../shared/modelSettings';
import type { ConnectionTestResult } from '../host';
import type { UiStrings } from '../i18n';
import { ConnectionTestLink } from '../shared/ConnectionTestLink';
import { ModelSettingsFields } from '../shared/ModelSettingsFields';

export interface ConnectionTestState {
  isTesting: boolean;
  result: ConnectionTestResult | null;
  run(): void;
}

export interface ModelSectionProps {
  t: UiStrings;
  settings: ModelSettings;
  connection: ConnectionTestState;
  onChange(part: Partial<ModelSettings>): void;
}

export function ModelSection({ t, settings, connection, onChange }: ModelSectionProps) {
  return (
    <section className="pemo-settings-card" data-section="model">
      <div className="pemo-settings-card-head">
        <span className="pemo-settings-card-title">
          <Cpu size={13} /> {t.apiSettingsTitle}
        </span>
        <ConnectionTestLink t={t} isTesting={connection.isTesting} onTest={connection.run} />
      </div>
      <ModelSettingsFields t={t} settings={settings} result={connection.result} onChange={onChange} />
    </section>
  );
}
