// The scene rehearsal as its own module, loaded on demand by the companion settings.
import { CompanionPreview } from './CompanionPreview';

export { CompanionPreview, type CompanionPreviewProps } from './CompanionPreview';
export { entriesOf, performanceOf, type Performance, type SceneEntry } from './scenePerformance';
export default CompanionPreview;
