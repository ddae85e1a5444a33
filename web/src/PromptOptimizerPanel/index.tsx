// The prompt optimizer panel. A stand-in that shows the bridge until the panel arrives.
import { lazy, Suspense, useState } from 'react';
import { Sparkles } from 'lucide-react';
import { BridgeProbe, type HostEventName } from '../userPreferences';

const CompanionPreview = lazy(() => import('../CompanionPreview'));

export function PromptOptimizerPanel({ events }: { events: readonly HostEventName[] }) {
  const [preview, setPreview] = useState(false);
  return (
    <div className="panel-body">
      <h1>
        <Sparkles size={16} /> 提示词优化
      </h1>
      <BridgeProbe events={events} />
      <button type="button" onClick={() => setPreview((p) => !p)}>
        伙伴预览
      </button>
      {preview && (
        <Suspense fallback={null}>
          <CompanionPreview />
        </Suspense>
      )}
    </div>
  );
}
