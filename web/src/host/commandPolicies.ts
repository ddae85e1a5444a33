// The rejection policies of the command table, shared by the command wrappers. In a plain browser
// none of them calls the framework.
import { invokeCommand, isDesktopHost, rejectionText, type CommandArgs, type CommandName } from './hostBridge';

// Host mode only; a plain browser, a rejection or a failed framework import all answer null.
export async function invokeOrNull<C extends CommandName, T>(command: C, args?: CommandArgs<C>): Promise<T | null> {
  if (!isDesktopHost()) return null;
  try {
    return await invokeCommand<T, C>(command, args);
  } catch {
    return null;
  }
}

// Host mode only, nobody waits for the answer, failures are ignored.
export function invokeAndForget<C extends CommandName>(command: C, args?: CommandArgs<C>): void {
  if (!isDesktopHost()) return;
  invokeCommand(command, args).catch(() => undefined);
}

// The back end's rejection reaches the caller as the text to show.
export async function invokeOrRejectText<C extends CommandName, T>(command: C, args?: CommandArgs<C>): Promise<T> {
  try {
    return await invokeCommand<T, C>(command, args);
  } catch (reason) {
    throw new Error(rejectionText(reason));
  }
}
