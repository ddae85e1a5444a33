// The update screen: the panel's update state, the update card and the rules behind them.
export { UpdateCard, type UpdateCardProps } from './UpdateCard';
export { useUpdateState, type UpdateState } from './useUpdateState';
export {
  checkMessageText,
  DISMISSED_UPDATE_KEY,
  footerUpdateLinkText,
  keptUpdateMirror,
  type CheckMessage,
} from './updateFunctions';
