// Browser local storage for page-module tests in Node: an in-memory Storage on globalThis.

export function installMemoryStorage(options: { failWrites?: boolean } = {}): Storage {
  const items = new Map<string, string>();
  const storage: Storage = {
    get length() {
      return items.size;
    },
    clear: () => items.clear(),
    getItem: (key) => items.get(key) ?? null,
    key: (index) => [...items.keys()][index] ?? null,
    removeItem: (key) => void items.delete(key),
    setItem(key, value) {
      if (options.failWrites) throw new DOMException('quota exceeded', 'QuotaExceededError');
      items.set(key, String(value));
    },
  };
  Object.defineProperty(globalThis, 'localStorage', { value: storage, configurable: true, writable: true });
  return storage;
}

export function removeStorage(): void {
  delete (globalThis as Record<string, unknown>).localStorage;
}
