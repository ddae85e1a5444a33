// The companion scene preview, loaded on demand by the panel.
import { PemoCharacter } from '../PemoCharacter';
import { PromptOptimizerPanel } from '../PromptOptimizerPanel';
import { isDesktopHost } from '../userPreferences';

export default function CompanionPreview() {
  return (
    <div className="companion-preview" data-host={isDesktopHost()} data-panel={typeof PromptOptimizerPanel}>
      <PemoCharacter motionState="idle" />
    </div>
  );
}
