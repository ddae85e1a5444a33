// A test page (never part of the product build) that mounts the scene rehearsal alone, as the
// companion settings will: inside the preview container, with the built-in script, in the
// language of `?locale=` (English by default).
import { createRoot } from 'react-dom/client';
import { CompanionPreview } from '../../src/CompanionPreview';
import { defaultCompanionProfile } from '../../src/companionData';
import { normaliseLocale, UiDictionary } from '../../src/i18n';
import '../../src/pages.css';

const locale = normaliseLocale(new URLSearchParams(location.search).get('locale') ?? 'en');

createRoot(document.getElementById('root')!).render(
  <div className="pemo-scene-preview" data-companion-preview="" style={{ width: 360, padding: 12 }}>
    <CompanionPreview profile={defaultCompanionProfile} locale={locale} activeExpert="software_architect" t={UiDictionary[locale].companionPreview} />
  </div>,
);
