// Ids of layers, slides, elements and groups: prefix, time, a counter and a random part.
let counter = 0;

export function newId(prefix = "e"): string {
  counter += 1;
  const random = Math.floor(Math.random() * 16_777_215).toString(36).padStart(4, "0");
  return `${prefix}${Date.now().toString(36)}${counter.toString(36)}${random}`;
}
