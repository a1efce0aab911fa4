// What the standard fonts (WinAnsi encoding) can show: every text drawn with them goes
// through this filter, so that a character they lack becomes "?" instead of failing the file.

const EXTRA = new Set("€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ");

export function standardFontText(text: string): string {
  let out = "";
  for (const ch of text) {
    const code = ch.codePointAt(0) ?? 0;
    if (ch === "\n") out += ch;
    else if (ch === "\t") out += "    ";
    else if (ch === "\r") continue;
    else if ((code >= 0x20 && code <= 0x7e) || (code >= 0xa0 && code <= 0xff) || EXTRA.has(ch)) out += ch;
    else out += "?";
  }
  return out;
}
