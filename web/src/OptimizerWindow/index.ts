// The optimizer window's content: one header over the prompt panel, the settings hub, the
// first-run guide and the update card, on the window's one state.
export { OptimizerWindow } from './OptimizerWindow';
export { useOptimizerWindow, type OptimizerWindowProps } from './useOptimizerWindow';
