// The panel's header: its title (the settings' back button and version while they are open) and
// the language, settings, pin and close buttons. Pressing anywhere else on it drags the window.
import type { MouseEvent } from 'react';
import { ArrowLeft, Pin, Settings, Sparkles, X } from 'lucide-react';
import type { UiStrings } from '../i18n';
import type { PanelTexts } from '../PromptOptimizerPanel';

const INTERACTIVE = 'button, input, textarea, a, label, select';

export interface PanelHeaderProps {
  texts: UiStrings;
  own: PanelTexts;
  settingsOpen: boolean;
  onboardingOpen: boolean;
  appVersion: string;
  accentHex: string;
  pinned: boolean;
  onDragStart?: (event: MouseEvent) => void;
  onSwitchLocale: () => void;
  onToggleSettings: () => void;
  onCloseSettings: () => void;
  onTogglePin?: () => void;
  onClose?: () => void;
}

export function PanelHeader(props: PanelHeaderProps) {
  const { texts, own, settingsOpen, pinned, onDragStart } = props;
  const onMouseDown = (event: MouseEvent) => {
    if (event.button !== 0 || !onDragStart) return;
    if ((event.target as Element).closest(INTERACTIVE)) return;
    onDragStart(event);
  };
  return (
    <header className={onDragStart ? 'pemo-header is-draggable' : 'pemo-header'} onMouseDown={onMouseDown}>
      {settingsOpen ? (
        <div className="pemo-title-row">
          <button type="button" className="pemo-back-pill" onClick={props.onCloseSettings}>
            <ArrowLeft size={12} /> {texts.settingsBackBtn}
          </button>
          <h1 className="pemo-title">{texts.settingsHubTitle}</h1>
          <span className="pemo-version-pill">v{props.appVersion}</span>
        </div>
      ) : (
        <div className="pemo-title-row">
          <Sparkles size={16} color={props.accentHex} />
          <h1 className="pemo-title">{props.onboardingOpen ? texts.onboardingTitle : texts.panelTitle}</h1>
        </div>
      )}
      <div className="pemo-header-actions">
        <button type="button" className="pemo-lang-btn" title={own.languageTip} onClick={props.onSwitchLocale}>
          {texts.langToggleLabel}
        </button>
        <button type="button" className="pemo-icon-btn" title={texts.settingsTip} onClick={props.onToggleSettings}>
          <Settings size={14} />
        </button>
        <button type="button" title={pinned ? texts.unpinTip : texts.pinTip} className={pinned ? 'pemo-icon-btn is-active' : 'pemo-icon-btn'} onClick={props.onTogglePin}>
          <Pin size={14} />
        </button>
        <button type="button" className="pemo-icon-btn" title={texts.closeTip} onClick={props.onClose}>
          <X size={14} />
        </button>
      </div>
    </header>
  );
}
