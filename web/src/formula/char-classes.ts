// What each character of a formula text is, as bits of a table read in place: the scans that run
// for every formula of a sheet do so mostly before they are compiled, where a call for each test
// of a character costs more than the test. A read past the end of a text (NaN) finds no bit.
export const LETTER = 1;
export const DIGIT = 2;
/** A letter, a digit or an underscore: what a name is made of. */
export const IDENT = 4;
export const SPACE = 8;

export const CHARS = new Uint8Array(65_536);
for (let c = 0; c < 128; c++) {
  const letter = (c | 0x20) >= 97 && (c | 0x20) <= 122;
  const digit = c >= 48 && c <= 57;
  const space = c === 32 || c === 9 || c === 10 || c === 13;
  CHARS[c] = (letter ? LETTER : 0) | (digit ? DIGIT : 0) | (letter || digit || c === 95 ? IDENT : 0) | (space ? SPACE : 0);
}
