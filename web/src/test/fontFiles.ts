// The program's font files read from node_modules, for tests that run outside a page (the
// page fetches the files the build ships).
import { readFileSync } from "node:fs";
import { join } from "node:path";

const FONTSOURCE = join(__dirname, "../../node_modules/@fontsource");

/** `file` is relative to @fontsource ("inter/files/inter-latin-400-normal.woff"). */
export const readFontFile = async (file: string) => new Uint8Array(readFileSync(join(FONTSOURCE, file)));

