// The input card: the text box that grows with its text, paste, clear or restore the saved draft,
// and the toolbar's chips.
import { panelTexts } from './panelTexts';
import { ToolbarChips } from './ToolbarChips';
import type { PromptPanelModel } from './usePromptPanel';
import { UiDictionary } from '../i18n';

export function InputCard({ panel, expanded }: { panel: PromptPanelModel; expanded: boolean }) {
  const { kept, session, input, roles } = panel;
  const texts = UiDictionary[kept.locale];
  const { rawInput, draft } = session;
  return (
    <section className={expanded ? 'pemo-input-card is-expanded' : 'pemo-input-card'}>
      <div className="pemo-input-lines">
        {/* The hidden copy gives the box its height; the trailing mark keeps a final empty line. */}
        <div className="pemo-input-measure" aria-hidden="true">
          {(rawInput || texts.inputPlaceholder) + '\u200b'}
        </div>
        <textarea
          ref={panel.textArea}
          className="pemo-main-textarea"
          rows={1}
          value={rawInput}
          placeholder={texts.inputPlaceholder}
          onChange={(e) => input.type(e.target.value)}
          onCompositionStart={() => session.setComposing(true)}
          onCompositionEnd={() => session.setComposing(false)}
          onKeyDown={input.onInputKey}
        />
      </div>
      <div className="pemo-input-toolbar">
        <div className="pemo-input-quick-btns">
          <button type="button" className="pemo-ghost-btn" onClick={() => void input.paste()}>
            {texts.pasteBtn}
          </button>
          {rawInput ? (
            <button type="button" className="pemo-ghost-btn" onClick={input.clear}>
              {texts.clearBtn}
            </button>
          ) : (
            draft !== null && (
              <button type="button" className="pemo-ghost-btn" data-restore-draft="" onClick={input.restoreDraft}>
                {texts.restoreDraftBtn}
              </button>
            )
          )}
        </div>
        <ToolbarChips
          texts={texts}
          own={panelTexts(kept.locale)}
          locale={kept.locale}
          audio={kept.prefs.audio}
          triageMode={session.triageMode}
          modelSettings={kept.modelSettings}
          depth={session.depth}
          onOpenSoundSettings={panel.openSoundSettings}
          onCycleTriage={input.cycleTriage}
          onChangeDepth={roles.changeDepth}
        />
      </div>
    </section>
  );
}
