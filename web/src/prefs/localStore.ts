// Local-storage access for interface preferences: a storage that is missing, full or
// refused by the web view must never break a screen, so every failure reads as "nothing
// stored" and a failed write is dropped.
export function readLocal(key: string): string | null {
  try {
    return globalThis.localStorage?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export function writeLocal(key: string, value: string): void {
  try {
    globalThis.localStorage?.setItem(key, value);
  } catch {
    // Preferences are a convenience; losing one is not an error for the user.
  }
}
