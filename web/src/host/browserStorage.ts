// Browser local storage as the pages use it: reading or writing never throws (storage can be
// missing, disabled, full or refuse access), a failed read is "absent", a failed write is dropped.

function storage(): Storage | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    return null;
  }
}

export function hasBrowserStorage(): boolean {
  return storage() !== null;
}

export function readStoredText(key: string): string | null {
  try {
    return storage()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export function writeStoredText(key: string, value: string): void {
  try {
    storage()?.setItem(key, value);
  } catch {
    // Full or refused: the page keeps working with what it holds.
  }
}

export function removeStoredText(key: string): void {
  try {
    storage()?.removeItem(key);
  } catch {
    // Refused: the entry stays, which loses nothing.
  }
}

// The parsed JSON under a key, or undefined when absent or unreadable.
export function readStoredJson(key: string): unknown {
  const text = readStoredText(key);
  if (text === null) return undefined;
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}
