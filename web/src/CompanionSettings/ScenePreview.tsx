// The scene rehearsal behind a disclosure; its module loads only when it is first opened.
import { lazy, Suspense, useId, useState } from 'react';
import { ChevronDown } from 'lucide-react';
import type { CompanionProfile } from '../companionData';
import type { Locale } from '../host';
import type { UiStrings } from '../i18n';

const CompanionPreview = lazy(() => import('../CompanionPreview'));

export function ScenePreview({ t, locale, profile, activeExpert }: { t: UiStrings; locale: Locale; profile: CompanionProfile; activeExpert: string }) {
  const [open, setOpen] = useState(false);
  const region = useId();
  return (
    <>
      <button type="button" className="pemo-preview-disclosure" aria-expanded={open} aria-controls={region} onClick={() => setOpen((o) => !o)}>
        {t.companionPreview.title} <ChevronDown size={11} />
      </button>
      <div id={region} className="pemo-scene-preview" data-companion-preview="" hidden={!open}>
        {open && (
          <Suspense fallback={<p className="pemo-helper-note">{t.companionPreview.loading}</p>}>
            <CompanionPreview profile={profile} locale={locale} activeExpert={activeExpert} t={t.companionPreview} />
          </Suspense>
        )}
      </div>
    </>
  );
}
