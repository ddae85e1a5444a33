// The workbench's inline look: a dark stage for the character and the panel (the shared sheet
// styles only what the program's own windows show).
import type { CSSProperties } from 'react';

export const pageStyle: CSSProperties = {
  minHeight: '100vh',
  background: 'radial-gradient(circle at 75% 75%, #475569 0%, #334155 48%, #1e293b 100%)',
  display: 'flex',
  flexDirection: 'column',
  justifyContent: 'space-between',
  padding: '18px 26px',
  color: '#F8FAFC',
  overflow: 'hidden',
};

export const toolbarStyle: CSSProperties = {
  display: 'flex',
  flexWrap: 'wrap',
  alignItems: 'center',
  justifyContent: 'space-between',
  gap: 10,
  background: 'rgba(15, 23, 42, 0.5)',
  backdropFilter: 'blur(14px)',
  WebkitBackdropFilter: 'blur(14px)',
  border: '1px solid rgba(255, 255, 255, 0.12)',
  borderRadius: 15,
  padding: '10px 15px',
};

export const titleGroupStyle: CSSProperties = { display: 'flex', alignItems: 'center', gap: 8 };
export const titleStyle: CSSProperties = { fontWeight: 700, fontSize: 13.5 };

export const statePillStyle: CSSProperties = {
  fontSize: 11.5,
  background: 'rgba(56, 189, 248, 0.18)',
  border: '1px solid rgba(56, 189, 248, 0.38)',
  color: '#BAE6FD',
  borderRadius: 999,
  padding: '2px 9px',
};

export const buttonRowStyle: CSSProperties = { display: 'flex', flexWrap: 'wrap', gap: 5, alignItems: 'center' };

const buttonBase: CSSProperties = {
  display: 'inline-flex',
  alignItems: 'center',
  gap: 4,
  borderRadius: 8,
  padding: '4px 8px',
  fontSize: 11,
  fontWeight: 600,
  transition: 'background 0.14s ease, border-color 0.14s ease',
};

export function motionButtonStyle(current: boolean, accent: string): CSSProperties {
  return current
    ? { ...buttonBase, border: `1.5px solid ${accent}`, background: 'rgba(255, 253, 248, 0.95)', color: '#1E2438' }
    : { ...buttonBase, border: '1px solid rgba(255, 255, 255, 0.18)', background: 'rgba(255, 255, 255, 0.08)', color: '#E2E8F0' };
}

export function switchButtonStyle(on: boolean): CSSProperties {
  return { ...motionButtonStyle(false, ''), background: on ? 'rgba(56, 189, 248, 0.25)' : 'rgba(255, 255, 255, 0.08)' };
}

export const skinRowStyle: CSSProperties = { display: 'flex', flexWrap: 'wrap', alignItems: 'center', gap: 8, marginTop: 10, fontSize: 11.5 };

export function skinChipStyle(current: boolean, accent: string): CSSProperties {
  return current
    ? { ...buttonBase, border: `1.5px solid ${accent}`, background: 'rgba(255, 253, 248, 0.95)', color: '#1E2438' }
    : { ...buttonBase, border: '1px solid rgba(255, 255, 255, 0.18)', background: 'rgba(255, 255, 255, 0.08)', color: '#E2E8F0' };
}

export const swatchStyle = (colour: string): CSSProperties => ({
  display: 'inline-block',
  width: 7,
  height: 7,
  borderRadius: 999,
  background: colour,
});

export function stageStyle(pointerSide: 'left' | 'right'): CSSProperties {
  return {
    display: 'flex',
    flexDirection: pointerSide === 'left' ? 'row-reverse' : 'row',
    justifyContent: 'center',
    alignItems: 'flex-end',
    gap: 24,
    padding: '20px 0',
  };
}

export const collapsedHintStyle: CSSProperties = {
  width: 396,
  padding: '28px 20px',
  border: '1.5px dashed rgba(255, 255, 255, 0.3)',
  borderRadius: 18,
  color: '#CBD5E1',
  fontSize: 12,
  textAlign: 'center',
};

export const characterBoxStyle: CSSProperties = { alignSelf: 'flex-end', marginBottom: 14 };
