// Reading the font files the build ships with the page (never from the network). The build
// emits the Latin files of every family, and the other scripts of the two book faces.
export type FontReader = (file: string) => Promise<Uint8Array>;

const SHIPPED = {
  ...import.meta.glob("/node_modules/@fontsource/*/files/*-latin-{400,700}-{normal,italic}.woff", { query: "?url", import: "default", exhaustive: true }),
  ...import.meta.glob("/node_modules/@fontsource/{inter,lora}/files/*-{latin-ext,vietnamese,cyrillic,cyrillic-ext,greek,greek-ext}-{400,700}-{normal,italic}.woff", { query: "?url", import: "default", exhaustive: true }),
} as Record<string, () => Promise<string>>;

export class MissingFontError extends Error {}

/** `file` is relative to @fontsource ("inter/files/inter-latin-400-normal.woff"). */
export const shippedFont: FontReader = async (file) => {
  const load = SHIPPED[`/node_modules/@fontsource/${file}`];
  if (!load) throw new MissingFontError(file);
  const response = await fetch(await load());
  if (!response.ok) throw new MissingFontError(file);
  return new Uint8Array(await response.arrayBuffer());
};

/** Whether the build ships `file`. */
export const isShipped = (file: string) => `/node_modules/@fontsource/${file}` in SHIPPED;
