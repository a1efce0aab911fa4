// Random ids of sources ("s-"), pages ("p-") and additions ("a-"): 16 lower-case hexadecimal digits.

function hex16(): string {
  const bytes = new Uint8Array(8);
  crypto.getRandomValues(bytes);
  return Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
}

export const newSourceId = () => `s-${hex16()}`;
export const newPageId = () => `p-${hex16()}`;
export const newAdditionId = () => `a-${hex16()}`;
