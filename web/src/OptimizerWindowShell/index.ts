export { OptimizerWindowShell, type OptimizerWindowShellProps } from './OptimizerWindowShell';
