// The pet section of the settings: the companion's on/off switch, skin, persona and its
// fine-tuning, talk tempo and mute, a sample line, the tone packs, problems with the
// configuration, and the scene rehearsal. Every change is a whole new overlay handed to the store;
// the card then shows what the loader reassembles.
import { useCallback, useEffect, useRef, useState } from 'react';
import { FolderOpen, Sparkles } from 'lucide-react';
import { overlayCapNotices, PackManager } from '../PackManager';
import {
  defaultCompanionOverlay,
  getPersonaPreset,
  saveCompanionOverlay,
  type CompanionOverlay,
  type PersonaSliders,
  type TempoMode,
} from '../companionData';
import { frontendBus } from '../bus';
import { rejectionText, type Locale } from '../host';
import { usePetSkin, type SkinId } from '../catalogues';
import { type UiStrings } from '../i18n';
import { AuditionStrip } from './AuditionStrip';
import {
  activePackCount,
  basePreset,
  changedOverlay,
  commitCatchphrase,
  currentSliders,
  GUOCHAO_SKINS,
  isMuted,
  MUTE_MS,
  PAIR_TOAST_MS,
  PAIRED_PRESET_ID,
  sampleLine,
  saveCustomPreset,
  sliderValue,
} from './companionCardRules';
import { PackEntryBar } from './PackEntryBar';
import { PersonaPicker } from './PersonaPicker';
import { ScenePreview } from './ScenePreview';
import { SkinPicker } from './SkinPicker';
import { TempoRow } from './TempoRow';
import { TuningDrawer } from './TuningDrawer';
import { useCompanionCard } from './useCompanionCard';

export interface CompanionSettingsProps {
  t: UiStrings;
  locale: Locale;
  activeExpert: string;
}

const errorText = (reason: unknown) => (reason instanceof Error ? reason.message : rejectionText(reason));

export function CompanionSettings({ t, locale, activeExpert }: CompanionSettingsProps) {
  const card = useCompanionCard();
  const { skin, chooseSkin } = usePetSkin();
  const [showPath, setShowPath] = useState(false);
  const [tuningOpen, setTuningOpen] = useState(false);
  const [packManagerOpen, setPackManagerOpen] = useState(false);
  const [sampleIndex, setSampleIndex] = useState(0);
  const [pairSkin, setPairSkin] = useState<SkinId | null>(null);
  const [catchphraseError, setCatchphraseError] = useState<string | null>(null);
  const [presetName, setPresetName] = useState('');
  const [presetError, setPresetError] = useState<string | null>(null);
  const pairTimer = useRef<ReturnType<typeof setTimeout>>();
  useEffect(() => () => clearTimeout(pairTimer.current), []);

  const { bundle, alive } = card;
  const overlay = bundle.overlay;
  const persona = bundle.config.persona;
  const texts = t.companionCard;

  // Saves the overlay; a greeting goes to the character window once the store has it.
  const save = useCallback(async (next: CompanionOverlay, greeting?: string) => {
    await saveCompanionOverlay(next);
    if (greeting) frontendBus.emit({ type: 'COMPANION_GREET_FLASH', bubbleText: `✦ ${greeting}` });
  }, []);
  const saveQuietly = (next: CompanionOverlay, greeting?: string) => void save(next, greeting).catch(() => undefined);

  const choosePersona = (id: string) => {
    const custom = overlay.customPresets.find((preset) => preset.id === id);
    const greeting = custom ? custom.catchphrase[locale] : getPersonaPreset(id).persona.voice.catchphrase[locale];
    setCatchphraseError(null);
    setSampleIndex(0);
    saveQuietly(changedOverlay(overlay, { activePresetId: id }, true), greeting);
  };

  const deletePreset = (id: string) => {
    const customPresets = overlay.customPresets.filter((preset) => preset.id !== id);
    const activePresetId = overlay.activePresetId === id ? 'fox_gentle' : overlay.activePresetId;
    saveQuietly(changedOverlay(overlay, { customPresets, activePresetId }, true));
  };

  const chooseTempo = (tempoMode: TempoMode) => saveQuietly(changedOverlay(overlay, { tempoMode, muteUntilMs: null }));
  const muted = isMuted(overlay, Date.now());
  const toggleMute = () => saveQuietly(changedOverlay(overlay, { muteUntilMs: muted ? null : Date.now() + MUTE_MS }));
  const toggleLink = () => saveQuietly(changedOverlay(overlay, { skinToneLinkEnabled: !overlay.skinToneLinkEnabled }));

  const pairNow = () => {
    setPairSkin(null);
    clearTimeout(pairTimer.current);
    saveQuietly(changedOverlay(overlay, { activePresetId: PAIRED_PRESET_ID, skinToneLinkEnabled: true }, true), getPersonaPreset(PAIRED_PRESET_ID).persona.voice.catchphrase[locale]);
  };

  const pickSkin = (next: SkinId) => {
    chooseSkin(next);
    clearTimeout(pairTimer.current);
    if (GUOCHAO_SKINS.includes(next) && overlay.activePresetId === 'fox_gentle') {
      setPairSkin(next);
      pairTimer.current = setTimeout(() => setPairSkin(null), PAIR_TOAST_MS);
    } else {
      setPairSkin(null);
    }
  };

  const setOverrides = (overrides: CompanionOverlay['overrides']) => saveQuietly(changedOverlay(overlay, { overrides }));
  const changeSlider = (key: keyof PersonaSliders, value: number) =>
    setOverrides({ ...overlay.overrides, sliders: { ...currentSliders(overlay), [key]: sliderValue(value, basePreset(overlay).defaultSliders[key]) } });

  // What was typed stays in the field; a refusal of the store shows under it.
  const commitPhrase = (typed: string) => {
    const commit = commitCatchphrase(typed, persona.voice.catchphrase, locale, t);
    if (commit.kind === 'refuse') {
      setCatchphraseError(commit.error);
      return;
    }
    setCatchphraseError(null);
    const { catchphrase: _previous, ...others } = overlay.overrides ?? {};
    const overrides = commit.kind === 'set' ? { ...others, catchphrase: commit.catchphrase } : others;
    save(changedOverlay(overlay, { overrides })).catch((reason) => alive.current && setCatchphraseError(errorText(reason)));
  };

  const resetTuning = () => {
    setCatchphraseError(null);
    saveQuietly(changedOverlay(overlay, {}, true));
  };

  // The name field empties only once the store has the preset.
  const savePreset = () => {
    const outcome = saveCustomPreset(bundle, presetName, Date.now(), t);
    if (outcome.kind === 'ignore') return;
    if (outcome.kind === 'refuse') {
      setPresetError(outcome.error);
      return;
    }
    setPresetError(null);
    save(outcome.overlay, outcome.preset.catchphrase[locale]).then(
      () => alive.current && setPresetName(''),
      (reason) => alive.current && setPresetError(errorText(reason)),
    );
  };

  if (packManagerOpen) return <PackManager bundle={bundle} locale={locale} t={t} onBack={() => setPackManagerOpen(false)} />;

  const capNotices = overlayCapNotices(bundle.quarantined, t);
  const base = basePreset(overlay);
  return (
    <section className="pemo-settings-card" data-section="pet">
      <div className="pemo-settings-card-head">
        <span className="pemo-settings-card-title">
          <Sparkles size={13} color="var(--role-accent)" /> {t.settingsPetSectionTitle}
        </span>
        {card.configDir && (
          <button type="button" className="pemo-text-link" title={t.companionProfile} onClick={() => setShowPath((s) => !s)}>
            <FolderOpen size={10} /> {texts.pathLink}
          </button>
        )}
        <input
          type="checkbox"
          role="switch"
          className="pemo-switch-input"
          aria-label={t.companionToggle}
          title={t.companionToggle}
          checked={card.companionEnabled === true}
          disabled={card.companionEnabled === null || card.switching}
          onChange={(e) => void card.toggleEnabled(e.target.checked)}
        />
      </div>
      {showPath && <code className="pemo-code-path-box">{card.configDir}</code>}
      {bundle.legacyRawOverride && (
        <div className="pemo-pack-feedback-bar">
          <span>{texts.legacyNotice}</span>
          <button type="button" className="pemo-mini-btn" onClick={() => saveQuietly(defaultCompanionOverlay())}>
            {texts.legacySwitchBtn}
          </button>
        </div>
      )}
      <SkinPicker t={t} locale={locale} skin={skin} linkOn={overlay.skinToneLinkEnabled} pairSkin={pairSkin} onChoose={pickSkin} onToggleLink={toggleLink} onPair={pairNow} />
      <PersonaPicker t={t} locale={locale} overlay={overlay} tuningOpen={tuningOpen} onToggleTuning={() => setTuningOpen((o) => !o)} onChoose={choosePersona} onDelete={deletePreset} />
      <TempoRow t={t} overlay={overlay} muted={muted} onTempo={chooseTempo} onMute={toggleMute} />
      <AuditionStrip t={t} speaker={persona.name[locale]} line={sampleLine(bundle, sampleIndex, locale)} onSample={() => setSampleIndex((i) => i + 1)} />
      {tuningOpen && (
        <TuningDrawer
          key={`${overlay.activePresetId}|${locale}`}
          t={t}
          locale={locale}
          catchphrase={persona.voice.catchphrase[locale]}
          emoticons={persona.voice.emoticons}
          sliders={currentSliders(overlay)}
          baselines={base.defaultSliders}
          catchphraseError={catchphraseError}
          presetName={presetName}
          presetError={presetError}
          onCatchphrase={commitPhrase}
          onKaomoji={(emoticons) => setOverrides({ ...overlay.overrides, emoticons })}
          onSlider={changeSlider}
          onReset={resetTuning}
          onPresetName={setPresetName}
          onSavePreset={savePreset}
        />
      )}
      <PackEntryBar t={t} activePacks={activePackCount(overlay, skin)} pinnedLines={overlay.pinnedLines.length} onOpen={() => setPackManagerOpen(true)} />
      {capNotices.map((notice) => (
        <p key={notice} className="pemo-inline-field-err" role="status">
          {notice}
        </p>
      ))}
      {card.settingError && <p className="pemo-inline-field-err">{t.companionSettingError}</p>}
      {card.bundleError && <p className="pemo-helper-note">{card.bundleError === 'built-in' ? t.companionBundledFallback : t.companionConfigError}</p>}
      <ScenePreview t={t} locale={locale} profile={bundle.config} activeExpert={activeExpert} />
    </section>
  );
}
