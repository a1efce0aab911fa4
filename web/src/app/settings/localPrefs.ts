// The local preferences the profile page can forget: keys of the product's own prefixes,
// "scriva:" and "varelix:". Keys that go on with a point or a hyphen ("varelix.theme",
// "varelix-language") are settings of another kind and stay.
const PREFIXES = ["scriva:", "varelix:"];

/** Removes the keys and answers how many went. */
export function clearLocalPreferences(storage: Storage): number {
  const keys: string[] = [];
  for (let i = 0; i < storage.length; i++) {
    const key = storage.key(i);
    if (key !== null && PREFIXES.some((prefix) => key.startsWith(prefix))) keys.push(key);
  }
  keys.forEach((key) => storage.removeItem(key));
  return keys.length;
}
