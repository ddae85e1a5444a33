// A test page (never part of the product build) that mounts characters with props a script sets
// through `window.__stage`: one stage by default, or a row of them for side-by-side probes and
// the gallery. It records which callbacks a character called.
import { useEffect, useState } from 'react';
import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import { PemoCharacter, type PemoCharacterProps } from '../../src/PemoCharacter';

// A stage's props, with an optional caption shown under it (the gallery's labels).
type StageProps = Omit<PemoCharacterProps, 'onMagicBubbleClick' | 'onClickPet' | 'onPatHead' | 'onTouchZone' | 'onStageActivate'> & { caption?: string };

interface StageControl {
  // Merges props into one stage (the first by default); applied before the call returns.
  set(props: Partial<StageProps>, index?: number): void;
  // Replaces every stage with fresh ones built from these props.
  show(list: StageProps[]): void;
  calls: string[];
}

declare global {
  interface Window {
    __stage: StageControl;
  }
}

const DEFAULT_PROPS: StageProps = { motionState: 'idle', interactive: true };

// `?props=` holds one stage's props, or a list of them (an empty list starts with no stage).
function initialList(): StageProps[] {
  const given = new URLSearchParams(location.search).get('props');
  const parsed = given ? (JSON.parse(given) as Partial<StageProps> | Partial<StageProps>[]) : {};
  return (Array.isArray(parsed) ? parsed : [parsed]).map((p) => ({ ...DEFAULT_PROPS, ...p }) as StageProps);
}

function Stage() {
  const [stages, setStages] = useState<{ generation: number; list: StageProps[] }>({ generation: 0, list: initialList() });
  useEffect(() => {
    window.__stage.set = (next, index = 0) =>
      flushSync(() => setStages((s) => ({ ...s, list: s.list.map((p, i) => (i === index ? { ...p, ...next } : p)) })));
    window.__stage.show = (list) => flushSync(() => setStages((s) => ({ generation: s.generation + 1, list: list.map((p) => ({ ...DEFAULT_PROPS, ...p })) })));
  }, []);
  const record = (name: string) => (detail?: unknown) => window.__stage.calls.push(detail === undefined ? name : `${name}:${String(detail)}`);
  return (
    <div style={{ display: 'flex', flexWrap: 'wrap' }}>
      {stages.list.map(({ caption, ...props }, i) => (
        <div key={`${stages.generation}-${i}`} className="stage-cell" data-cell={i} style={{ width: 180, position: 'relative' }}>
          <PemoCharacter
            {...props}
            onMagicBubbleClick={record('magicBubble')}
            onClickPet={record('clickPet')}
            onPatHead={record('patHead')}
            onTouchZone={record('touchZone')}
          />
          {caption ? <div style={{ font: '11px system-ui, sans-serif', textAlign: 'center', height: 16, color: '#1E293B' }}>{caption}</div> : null}
        </div>
      ))}
    </div>
  );
}

window.__stage = { set: () => undefined, show: () => undefined, calls: [] };
createRoot(document.getElementById('root')!).render(<Stage />);
