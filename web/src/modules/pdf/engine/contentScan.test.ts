import { describe, expect, it } from "vitest";
import { scanTextShows } from "./contentScan";
import { applyTextEdits } from "./textRemoval";

const bytes = (text: string) => Uint8Array.from(text, (c) => c.charCodeAt(0));
const text = (b: Uint8Array) => String.fromCharCode(...b);

describe("reading and editing page content", () => {
  const content = "q BT /F1 12 Tf 10 20 Td (Bonjour \\(toi\\)) Tj [(A) -120 <4243>] TJ 0 -14 TD (x) ' 1 2 (y) \" ET Q\nBI /W 1 /H 1 ID \x00\x01Tj EI\n% comment (Tj\n<< /A [1 2] >> BDC EMC";

  it("finds every text-showing operator with its operand, and skips inline images and comments", () => {
    const shows = scanTextShows(bytes(content))!;
    expect(shows.map((s) => s.operator)).toEqual(["Tj", "TJ", "'", '"']);
    expect(text(bytes(content).subarray(shows[0].operandStart, shows[0].operandEnd))).toBe("(Bonjour \\(toi\\))");
    expect(shows[1].parts).toEqual([{ bytes: bytes("A") }, { number: -120 }, { bytes: bytes("BC") }]);
  });

  it("empties chosen operands and keeps every other byte", () => {
    const source = bytes(content);
    const shows = scanTextShows(source)!;
    const out = text(applyTextEdits(source, shows, new Map([[0, { kind: "blank" }], [1, { kind: "blank" }], [3, { kind: "blank" }]])));
    expect(out).toBe(content.replace("(Bonjour \\(toi\\))", "()").replace("[(A) -120 <4243>]", "[]").replace('(y) "', '() "'));
  });

  it("replaces single glyphs by shifts of their width", () => {
    const source = bytes("BT (abc) Tj ET");
    const shows = scanTextShows(source)!;
    const out = applyTextEdits(source, shows, new Map([[0, { kind: "glyphs", remove: [false, true, false], shift: [-500, -556, -500] }]]));
    expect(text(out)).toBe("BT [<61> -556 <63>] TJ ET");
  });

  it.each([
    ["an unbalanced string", "BT (abc Tj ET"],
    ["a brace", "{ 1 2 }"],
    ["an operator inside an array", "[(a) Tj] TJ"],
    ["a Tj without a string", "BT 12 Tj ET"],
    ["a TJ without an array", "BT (a) TJ ET"],
    ["an unterminated inline image", "BI /W 1 ID xxxx"],
  ])("stops on %s", (_, raw) => {
    expect(scanTextShows(bytes(raw))).toBeNull();
  });
});
