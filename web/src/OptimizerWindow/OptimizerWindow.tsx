// The optimizer window's content: one header over the window's four views (the prompt panel with
// the update card above it while an update waits, the settings hub, the first-run guide), all on
// the window's one state (useOptimizerWindow). The window's frame and the workbench mount it.
import type { CSSProperties } from 'react';
import { listExpertRoles } from '../catalogues';
import { UiDictionary } from '../i18n';
import { CompanionSettings } from '../CompanionSettings';
import { DEFAULT_PANEL_SHORTCUT, OnboardingView } from '../Onboarding';
import { SettingsHub } from '../SettingsHub';
import { UpdateCard } from '../UpdateCard';
import { panelTexts, PromptOptimizerPanel } from '../PromptOptimizerPanel';
import { PanelHeader } from './PanelHeader';
import { useOptimizerWindow, type OptimizerWindowProps } from './useOptimizerWindow';

type WindowModel = ReturnType<typeof useOptimizerWindow>;

function MainView({ model }: { model: WindowModel }) {
  const { updates, kept } = model;
  const pending = updates.pendingUpdate;
  return (
    <>
      {pending && (
        <UpdateCard
          t={UiDictionary[kept.locale]}
          locale={kept.locale}
          update={pending}
          isInstalling={updates.installing}
          progress={updates.progress}
          installResult={updates.installResult}
          onInstall={() => void updates.install()}
          onDismissOptional={updates.dismiss}
          onOpenManualDownload={updates.openManualDownload}
        />
      )}
      <PromptOptimizerPanel panel={model.panel} />
    </>
  );
}

function SettingsView({ model }: { model: WindowModel }) {
  const { kept, hub, session, onboarding } = model;
  const texts = UiDictionary[kept.locale];
  return (
    <SettingsHub
      t={texts}
      locale={kept.locale}
      desktop={model.desktop}
      prefs={kept.prefs}
      hub={hub}
      updates={model.updates}
      modelSettings={kept.modelSettings}
      connection={model.connection}
      roles={listExpertRoles(kept.customRoles)}
      searchRef={model.songSearch}
      petSection={<CompanionSettings t={texts} locale={kept.locale} activeExpert={session.activeRole.id} />}
      onModelSettings={model.updateModelSettings}
      onWrite={kept.write}
      onReopenGuide={() => {
        model.closeSettings();
        onboarding.openGuide();
      }}
    />
  );
}

function GuideView({ model }: { model: WindowModel }) {
  const { kept, hub, onboarding, connection } = model;
  return (
    <OnboardingView
      t={UiDictionary[kept.locale]}
      settings={kept.modelSettings}
      audio={kept.prefs.audio}
      perchStatus={hub.perchStatus}
      isTestingConn={connection.isTesting}
      connTestResult={connection.result}
      panelShortcut={hub.reportedPanelShortcut ?? DEFAULT_PANEL_SHORTCUT}
      onUpdateModelSettings={model.updateModelSettings}
      onTestConnection={connection.run}
      onUpdateAudio={hub.updateAudio}
      onSelectToneMode={hub.chooseToneMode}
      onToggleAutoPerch={hub.togglePerch}
      onGrantAccessibility={hub.grantAccessibility}
      onSkip={() => void onboarding.finish('skipped')}
      onComplete={() => void onboarding.finish('completed')}
    />
  );
}

export function OptimizerWindow(props: OptimizerWindowProps) {
  const { pointerSide = 'right', pinned = false } = props;
  const model = useOptimizerWindow(props);
  const { kept, hub, onboarding, session, closeSettings } = model;
  const own = panelTexts(kept.locale);
  const role = session.activeRole;
  const rootStyle = { '--role-accent': role.accentHex, '--role-border': role.accentBorder, '--role-soft-bg': role.accentSoftBg } as CSSProperties;
  return (
    <div ref={props.panelRef} className={hub.settingsOpen ? 'pemo-glass-panel is-settings-mode' : 'pemo-glass-panel'} style={rootStyle} data-mode={model.desktop ? 'host' : 'browser'}>
      {/* The pointer and the corner grip stand on the frame, outside the part that scrolls: inside
          it the pointer would be clipped at the edge it is meant to cross, and would widen what
          scrolls into a sideways scroll. */}
      {pointerSide !== 'none' && <span className={`pemo-panel-pointer is-${pointerSide}`} />}
      <div className="pemo-panel-scroll">
        <PanelHeader
          texts={UiDictionary[kept.locale]}
          own={own}
          settingsOpen={hub.settingsOpen}
          onboardingOpen={onboarding.onboardingOpen}
          appVersion={model.updates.appVersion}
          accentHex={role.accentHex}
          pinned={pinned}
          onDragStart={props.onHeaderDragStart}
          onSwitchLocale={kept.switchLocale}
          onToggleSettings={() => (hub.settingsOpen ? closeSettings() : hub.openHub('all'))}
          onCloseSettings={closeSettings}
          onTogglePin={props.onTogglePin}
          onClose={props.onClose}
        />
        {hub.settingsOpen ? <SettingsView model={model} /> : onboarding.onboardingOpen ? <GuideView model={model} /> : <MainView model={model} />}
      </div>
      {props.onResizeCornerPointerDown && <span className="pemo-resize-grip" title={own.resizeTip} onPointerDown={props.onResizeCornerPointerDown} />}
    </div>
  );
}
