// The link that tests the model connection, in the model card's head.
import { Activity } from 'lucide-react';
import type { UiStrings } from '../i18n';

export interface ConnectionTestLinkProps {
  t: UiStrings;
  isTesting: boolean;
  onTest(): void;
}

export function ConnectionTestLink({ t, isTesting, onTest }: ConnectionTestLinkProps) {
  return (
    <button type="button" className="pemo-text-link" disabled={isTesting} onClick={onTest}>
      <Activity size={11} /> {isTesting ? t.testingConnBtn : t.testConnBtn}
    </button>
  );
}
