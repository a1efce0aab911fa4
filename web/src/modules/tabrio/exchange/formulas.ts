// Formula texts between the file formats and the engine: the future-function prefixes of
// OOXML go, OpenDocument references ("Sheet.A1", "[.A1:.B2]") become the engine's
// ("Sheet!A1"), and the functions the engine lacks are found.
import { catalogue } from "../../../formula";

let known: Set<string> | null = null;
const knownFunctions = () => (known ??= new Set(catalogue().map((e) => e.name.toUpperCase())));

/** Applies `edit` to the parts of a formula outside its string literals. */
function outsideStrings(formula: string, edit: (part: string) => string): string {
  const parts = formula.split(/("(?:[^"]|"")*")/);
  return parts.map((p, i) => (i % 2 === 1 ? p : edit(p))).join("");
}

const quoteSheet = (name: string) => (/^[A-Za-z_][A-Za-z0-9_]*$/.test(name) ? name : `'${name.replace(/'/g, "''")}'`);
const REF = "\\$?[A-Za-z]{1,3}\\$?\\d+";

function odfReferences(part: string): string {
  return (
    part
      // "[$'My sheet'.A1]", "[Sheet.A1:Sheet.B2]", "Sheet.A1"
      .replace(new RegExp(`\\$?'((?:[^']|'')+)'\\.(${REF})`, "g"), (_m, name: string, ref: string) => `${quoteSheet(name.replace(/''/g, "'"))}!${ref}`)
      .replace(new RegExp(`(^|[^A-Za-z0-9_.!'])\\$?([A-Za-z_][A-Za-z0-9_]*)\\.(${REF})(?![A-Za-z0-9(])`, "g"), (_m, lead: string, name: string, ref: string) => `${lead}${name}!${ref}`)
      .replace(new RegExp(`(!${REF}):(?:[A-Za-z_][A-Za-z0-9_]*!|'(?:[^']|'')+'!)(${REF})`, "g"), "$1:$2")
      .replace(/\[\.?([^\]]+)\]/g, "$1")
      .replace(new RegExp(`(^|[^A-Za-z0-9_])\\.(${REF})`, "g"), "$1$2")
  );
}

/** The formula body (without "=") in the engine's language. */
export function engineFormula(body: string, from: "ooxml" | "odf"): string {
  let f = body.startsWith("of:") ? body.slice(3) : body;
  if (f.startsWith("=")) f = f.slice(1);
  return outsideStrings(f, (part) => {
    let p = part.replace(/_xlfn\.|_xlws\.|_xll\./gi, "");
    if (from === "odf") p = odfReferences(p);
    return p;
  });
}

/** The functions a formula calls that the engine does not know, upper case. */
export function unknownFunctions(body: string): string[] {
  const out = new Set<string>();
  outsideStrings(body, (part) => {
    for (const m of part.matchAll(/(^|[^A-Za-z0-9_.!$'])([A-Za-z][A-Za-z0-9._]*)\s*\(/g)) {
      const name = m[2]!.toUpperCase();
      if (!knownFunctions().has(name)) out.add(name);
    }
    return part;
  });
  return [...out];
}
