import { createFrontendBus } from './frontendBus';

// One bus per page, created when the shared module is first evaluated.
export const frontendBus = createFrontendBus();
