// The pages' own message bus between the windows.

export { frontendBus } from './bus';
export { BUS_MESSAGE_TYPES, readBusMessage, type FrontendBusMessageType } from './busMessages';
export {
  BUS_CHANNEL,
  BUS_EVENT,
  createFrontendBus,
  type FrontendBus,
  type FrontendBusMessage,
} from './frontendBus';
