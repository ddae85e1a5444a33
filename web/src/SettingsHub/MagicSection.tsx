// The in-place optimizer: the idle suggestion, consent, waiting time, depth, draft triage, the
// default role, its shortcut and the local statistics.
import { Sparkles } from 'lucide-react';
import { expertRoleLabel, type ExpertRole } from '../catalogues';
import { type Locale } from '../host';
import { type StoredUserPreferences } from '../userPreferences';
import { type UiStrings } from '../i18n';
import { SegmentedChoice } from './SegmentedChoice';
import { ShortcutField } from './ShortcutField';
import { SwitchRow } from '../shared/SwitchRow';
import type { SettingsHubState } from './useSettingsHub';

export interface MagicSectionProps {
  t: UiStrings;
  locale: Locale;
  prefs: StoredUserPreferences;
  roles: readonly ExpertRole[];
  hub: SettingsHubState;
}

export function MagicSection({ t, locale, prefs, roles, hub }: MagicSectionProps) {
  const magic = prefs.magicOptimize;
  return (
    <section className="pemo-settings-card pemo-magic-settings-card" data-section="magic">
      <div className="pemo-settings-card-head">
        <span className="pemo-settings-card-title">
          <Sparkles size={13} /> {t.magicSectionTitle}
        </span>
        <span className="pemo-magic-shortcut-badge">{magic.shortcut}</span>
      </div>
      <SwitchRow title={t.magicEnableLabel} note={t.magicEnableSubHint} checked={magic.enabled} onChange={(enabled) => hub.writeMagic({ enabled })} />
      <SwitchRow title={t.magicConsentLabel} note={t.magicConsentSubHint} checked={magic.consentGranted} onChange={(consentGranted) => hub.writeMagic({ consentGranted })} />
      <label className="pemo-field-group">
        <span className="pemo-sub-heading">
          {t.magicIdleSecsLabel} ({magic.idleThresholdSecs}s)
        </span>
        <input type="range" min={5} max={30} step={1} value={magic.idleThresholdSecs} onChange={(e) => hub.writeMagic({ idleThresholdSecs: Number(e.target.value) })} />
      </label>
      <SegmentedChoice
        label={t.magicDepthLabel}
        value={magic.thinkingMode}
        options={[
          ['auto', t.magicDepthAuto],
          ['direct', t.modeDirectShort],
          ['deep', t.modeDeepShort],
        ]}
        onChoose={(thinkingMode) => hub.writeMagic({ thinkingMode })}
      />
      <SegmentedChoice
        label={t.magicTriageLabel}
        value={magic.triageMode ?? 'auto'}
        options={[
          ['auto', t.magicTriageAuto],
          ['on', t.magicTriageOn],
          ['off', t.magicTriageOff],
        ]}
        onChoose={(triageMode) => hub.writeMagic({ triageMode })}
      />
      <label className="pemo-field-group">
        <span className="pemo-sub-heading">{t.magicRoleLabel}</span>
        <select className="pemo-compact-select" value={magic.defaultRole} onChange={(e) => hub.writeMagic({ defaultRole: e.target.value })}>
          <option value="auto">{t.autoRoleLabel}</option>
          {roles.map((role) => (
            <option key={role.id} value={role.id}>
              {expertRoleLabel(role, locale)}
            </option>
          ))}
        </select>
      </label>
      <ShortcutField
        t={t}
        label={t.magicShortcutLabel}
        draft={hub.magicShortcutDraft}
        applied={hub.magicShortcutApplied}
        onDraft={hub.setMagicShortcutDraft}
        onApply={() => void hub.applyMagicShortcut()}
      />
      <p className="pemo-magic-stats-strip">{t.magicStatsSummary(magic.stats)}</p>
    </section>
  );
}
