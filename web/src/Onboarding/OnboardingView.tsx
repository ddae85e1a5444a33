// The first-run guide in three steps: connect a model key, choose the typing sound, switch on
// perching. Its controls are the settings' own, with the same effects; every choice takes effect
// at once, so skipping keeps what was already set.
import { useState } from 'react';
import { ArrowRight, KeyRound, Music, ShieldCheck, Sparkles } from 'lucide-react';
import type { ModelSettings } from '../shared/modelSettings';
import { ConnectionTestLink } from '../shared/ConnectionTestLink';
import { currentToneMode, volumePercent, volumeSettings } from '../shared/hubRules';
import { ModelSettingsFields } from '../shared/ModelSettingsFields';
import { PerchControls } from '../shared/PerchControls';
import { SoundSwitches } from '../shared/SoundSwitches';
import { ToneModeCards } from '../shared/ToneModeCards';
import { VolumeSlider } from '../shared/VolumeSlider';
import { isDesktopHost, type ConnectionTestResult, type PerchStatus, type TypingToneMode } from '../host';
import { type AudioSettings } from '../userPreferences';
import { type UiStrings } from '../i18n';
import { keychainNote, nextStep, ONBOARDING_STEPS, previousStep, railTip, soundStepNote, type OnboardingStep } from './onboardingSteps';

export interface OnboardingViewProps {
  t: UiStrings;
  settings: ModelSettings;
  audio: AudioSettings | undefined;
  perchStatus: PerchStatus;
  isTestingConn: boolean;
  connTestResult: ConnectionTestResult | null;
  // The panel shortcut the back end reports, shown in the last step's tip.
  panelShortcut: string;
  onUpdateModelSettings: (part: Partial<ModelSettings>) => void;
  onTestConnection: () => void;
  onUpdateAudio: (part: Partial<AudioSettings>) => void;
  onSelectToneMode: (mode: TypingToneMode) => void;
  onToggleAutoPerch: (enabled: boolean) => void;
  onGrantAccessibility: () => void;
  onSkip: () => void;
  onComplete: () => void;
}

function stepClass(step: OnboardingStep, current: OnboardingStep): string {
  if (step === current) return 'pemo-onboarding-dot is-active';
  return step < current ? 'pemo-onboarding-dot is-done' : 'pemo-onboarding-dot';
}

export function OnboardingView(props: OnboardingViewProps) {
  const { t, audio, perchStatus } = props;
  const [step, setStep] = useState<OnboardingStep>(0);
  const soundOn = audio?.enabled !== false;
  const typingOn = soundOn && audio?.typingSoundEnabled !== false;

  return (
    <div className="pemo-onboarding-shell">
      <div className="pemo-onboarding-top">
        <div className="pemo-onboarding-steps" role="tablist">
          {ONBOARDING_STEPS.map((s) => (
            <button key={s} type="button" role="tab" aria-selected={s === step} className={stepClass(s, step)} onClick={() => setStep(s)}>
              {s + 1}
            </button>
          ))}
        </div>
        <button type="button" className="pemo-inline-edit-btn pemo-onboarding-skip" onClick={props.onSkip}>
          {t.onboardingSkipBtn}
        </button>
      </div>

      {step === 0 && (
        <section className="pemo-onboarding-card" data-step="1">
          <div className="pemo-settings-card-head">
            <span className="pemo-settings-card-title">
              <KeyRound size={14} /> {t.onboardingStep1Title}
            </span>
            <ConnectionTestLink t={t} isTesting={props.isTestingConn} onTest={props.onTestConnection} />
          </div>
          <p className="pemo-helper-note">{t.onboardingStep1Desc}</p>
          <ModelSettingsFields t={t} settings={props.settings} result={props.connTestResult} onChange={props.onUpdateModelSettings} />
          <p className="pemo-onboarding-security-note">{keychainNote(t, isDesktopHost())}</p>
        </section>
      )}

      {step === 1 && (
        <section className="pemo-onboarding-card" data-step="2">
          <div className="pemo-settings-card-head">
            <span className="pemo-settings-card-title">
              <Music size={14} /> {t.onboardingStep2Title}
            </span>
            {soundOn && <VolumeSlider t={t} percent={volumePercent(audio)} onChange={(percent) => props.onUpdateAudio(volumeSettings(percent))} />}
          </div>
          <p className="pemo-helper-note">{soundStepNote(t, audio)}</p>
          <SoundSwitches t={t} audio={audio} onUpdateAudio={props.onUpdateAudio} />
          {typingOn && <ToneModeCards t={t} mode={currentToneMode(audio)} onSelect={props.onSelectToneMode} />}
        </section>
      )}

      {step === 2 && (
        <section className="pemo-onboarding-card" data-step="3">
          <div className="pemo-settings-card-head">
            <span className="pemo-settings-card-title">
              <ShieldCheck size={14} /> {t.onboardingStep3Title}
            </span>
            {perchStatus.accessibilityTrusted && (
              <span className="pemo-ax-ok-badge">{t.perchAxGrantedBadge}</span>
            )}
          </div>
          <p className="pemo-helper-note">{t.onboardingStep3Desc}</p>
          <PerchControls t={t} perchStatus={perchStatus} onToggle={props.onToggleAutoPerch} onGrant={props.onGrantAccessibility} />
          <p className="pemo-onboarding-tip-box">
            <Sparkles size={11} /> {railTip(t, props.panelShortcut)}
          </p>
        </section>
      )}

      <div className="pemo-onboarding-footer">
        {step > 0 ? (
          <button type="button" className="pemo-mini-btn is-subtle pemo-onboarding-prev" onClick={() => setStep(previousStep(step))}>
            {t.onboardingPrevBtn}
          </button>
        ) : (
          <span />
        )}
        {step < 2 ? (
          <button type="button" className="pemo-onboarding-next-btn" onClick={() => setStep(nextStep(step))}>
            {t.onboardingNextBtn} <ArrowRight size={12} />
          </button>
        ) : (
          <button type="button" className="pemo-onboarding-next-btn pemo-onboarding-finish" onClick={props.onComplete}>
            {t.onboardingFinishBtn}
          </button>
        )}
      </div>
    </div>
  );
}
