// The shared module of all pages: the bridge to the back end and the page bus (preferences,
// locale, texts and companion data join it as they are built).
import './styles.css';

export { BridgeProbe } from './BridgeProbe';
export { frontendBus } from './bus';
export { BUS_CHANNEL, BUS_EVENT, createFrontendBus, type FrontendBus, type FrontendBusMessage } from './frontendBus';
export { invokeCommand, isDesktopHost, listenEvent, markBridgeReady, subscribeHostEvents } from './hostBridge';
