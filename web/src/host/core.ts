// The framework's command API: invoke a named command with a JSON object of arguments.
import { requireIpc } from './ipc';

export function invoke<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  try {
    return requireIpc().invoke(command, args) as Promise<T>;
  } catch (error) {
    return Promise.reject(error);
  }
}
