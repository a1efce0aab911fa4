// Formula texts between the file formats and the engine. Each format has its own grammar: OOXML
// writes "A1" references, "," between arguments and a prefix before the functions added since
// its first edition; OpenFormula writes "[.A1]" references, ";" between arguments and its own
// names for those functions. The engine reads "," and ";" alike and "Sheet!A1" references.
import { catalogue, classifyCell } from "../../../formula";

let known: Set<string> | null = null;
const knownFunctions = () => (known ??= new Set(catalogue().map((e) => e.name.toUpperCase())));

/**
 * The body of a cell text that is a formula, null for any other text. A text opening with "="
 * always is one (no value with its uncertainty opens so), which spares the writers the
 * engine's classing of every formula of a big sheet.
 */
export function formulaBody(text: string): string | null {
  const first = text.charCodeAt(0);
  if (first === 61) return text.slice(1);
  if (first !== 43 && first !== 45) return null;
  const cls = classifyCell(text);
  return cls.kind === "formula" ? cls.body : null;
}

/** Applies `edit` to the parts of a formula outside its string literals. */
function outsideStrings(formula: string, edit: (part: string) => string): string {
  if (!formula.includes('"')) return edit(formula);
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
    let p = /_xl/i.test(part) ? part.replace(/_xlfn\.|_xlws\.|_xll\./gi, "") : part;
    if (from === "odf") p = odfReferences(p).replace(/\bCOM\.MICROSOFT\./gi, "");
    return p;
  });
}

/**
 * The argument separators of a formula written as `sep`: every "," and ";" outside string
 * literals and quoted sheet names.
 */
export function withSeparator(body: string, sep: "," | ";"): string {
  if (!/[,;]/.test(body)) return body;
  if (!/["']/.test(body)) return body.replace(/[,;]/g, sep);
  let out = "";
  let quote: string | null = null;
  for (let i = 0; i < body.length; i++) {
    const ch = body[i]!;
    if (quote) {
      if (ch === quote) quote = null;
    } else if (ch === '"' || ch === "'") quote = ch;
    else if (ch === "," || ch === ";") {
      out += sep;
      continue;
    }
    out += ch;
  }
  return out;
}

/** Functions that OOXML writes with the "_xlfn." prefix, those added after its first edition. */
const OOXML_FUTURE = new Set(
  (
    "CONCAT TEXTJOIN IFS SWITCH MAXIFS MINIFS XLOOKUP XMATCH FILTER SORT SORTBY UNIQUE SEQUENCE RANDARRAY LET LAMBDA IFNA DAYS ISOWEEKNUM " +
    "STDEV.S STDEV.P VAR.S VAR.P NORM.DIST NORM.INV NORM.S.DIST NORM.S.INV PERCENTILE.INC PERCENTILE.EXC QUARTILE.INC QUARTILE.EXC " +
    "RANK.EQ RANK.AVG MODE.SNGL MODE.MULT CEILING.MATH FLOOR.MATH CEILING.PRECISE FLOOR.PRECISE AGGREGATE FORMULATEXT ISFORMULA SHEET SHEETS " +
    "XOR NUMBERVALUE UNICHAR UNICODE BITAND BITOR BITXOR BITLSHIFT BITRSHIFT DECIMAL BASE ARABIC COT COTH CSC CSCH SEC SECH ACOT ACOTH " +
    "COMBINA PERMUTATIONA GAMMA GAUSS PHI SKEW.P T.DIST T.DIST.2T T.DIST.RT T.INV T.INV.2T CHISQ.DIST CHISQ.DIST.RT CHISQ.INV CHISQ.INV.RT " +
    "F.DIST F.DIST.RT F.INV F.INV.RT BINOM.DIST BINOM.INV EXPON.DIST GAMMA.DIST GAMMA.INV LOGNORM.DIST LOGNORM.INV POISSON.DIST WEIBULL.DIST " +
    "CONFIDENCE.NORM CONFIDENCE.T COVARIANCE.P COVARIANCE.S NETWORKDAYS.INTL WORKDAY.INTL TEXTBEFORE TEXTAFTER TEXTSPLIT VSTACK HSTACK TAKE " +
    "DROP CHOOSECOLS CHOOSEROWS TOCOL TOROW WRAPROWS WRAPCOLS EXPAND ARRAYTOTEXT VALUETOTEXT ERF.PRECISE ERFC.PRECISE GAMMALN.PRECISE " +
    "ENCODEURL MAKEARRAY MAP REDUCE SCAN BYROW BYCOL ISOMITTED PDURATION RRI HYPGEOM.DIST NEGBINOM.DIST Z.TEST T.TEST F.TEST CHISQ.TEST " +
    "FORECAST.LINEAR"
  ).split(" "),
);

/**
 * Functions whose OpenFormula name carries the prefix of the program that added them: the
 * later conditional and dynamic-array ones, and every one with a dot in its name ("STDEV.S").
 */
const ODF_VENDOR = new Set([..."CONCAT TEXTJOIN IFS SWITCH MAXIFS MINIFS XLOOKUP XMATCH FILTER SORT SORTBY UNIQUE SEQUENCE RANDARRAY LET".split(" "), ...[...OOXML_FUTURE].filter((f) => f.includes("."))]);

/** Renames the function calls outside string literals. */
function renameCalls(body: string, rename: (upper: string) => string | null): string {
  return outsideStrings(body, (part) =>
    part.replace(/(^|[^A-Za-z0-9_.!$'])([A-Za-z][A-Za-z0-9._]*)(?=\s*\()/g, (m, lead: string, name: string) => {
      const next = rename(name.toUpperCase());
      return next === null ? m : `${lead}${next}`;
    }),
  );
}

const SHAPES_KEPT = 4096;
/** A name called as a function with a digit in it ("LOG10("): its digits are part of what the translation reads. */
const DIGIT_IN_CALL = /[A-Za-z][A-Za-z0-9._]*\d[A-Za-z0-9._]*\s*\(/;

/**
 * `translate` of a formula through the translation of its shape, every run of digits made "0":
 * the formulas of a big sheet differ mostly in their row numbers, and the write-side
 * translations neither add, drop nor join runs of digits, nor read what they are. A formula
 * holding a string, or a digit in a function's name, is translated whole.
 */
function byShape(body: string, shapes: Map<string, string>, translate: (body: string) => string): string {
  if (body.includes('"') || DIGIT_IN_CALL.test(body)) return translate(body);
  const runs = body.match(/\d+/g);
  if (runs === null) return translate(body);
  const shape = body.replace(/\d+/g, "0");
  let done = shapes.get(shape);
  if (done === undefined) {
    done = translate(shape);
    if (shapes.size >= SHAPES_KEPT) shapes.clear();
    shapes.set(shape, done);
  }
  let i = 0;
  const out = done.replace(/0/g, () => runs[i++] ?? "0");
  return i === runs.length ? out : translate(body);
}

const ooxmlShapes = new Map<string, string>();
const odfShapes = new Map<string, string>();

/** An engine formula body (without "=") as OOXML writes it. */
export const ooxmlFormula = (body: string): string => byShape(body, ooxmlShapes, ooxmlWhole);

function ooxmlWhole(body: string): string {
  return renameCalls(withSeparator(body, ","), (name) => (OOXML_FUTURE.has(name) ? `_xlfn.${name}` : null));
}

const SHEET = "(?:'(?:[^']|'')+'|[A-Za-z_][A-Za-z0-9_]*)";

/** An engine formula body (without "=") in OpenFormula: "Sheet!A1:B2" becomes "[$Sheet.A1:.B2]", "," becomes ";". */
const ODF_REFERENCE = new RegExp(`(^|[^A-Za-z0-9_.$'!])(?:(${SHEET})!)?(${REF})(?::(${REF}))?(?![A-Za-z0-9_(!])`, "g");

export const odfFormula = (body: string): string => byShape(body, odfShapes, odfWhole);

function odfWhole(body: string): string {
  const refs = outsideStrings(withSeparator(body, ";"), (p) =>
    p.replace(ODF_REFERENCE, (_m, lead: string, sheet: string | undefined, a: string, b: string | undefined) => {
      const s = sheet === undefined ? "" : sheet.startsWith("'") ? `$${sheet}` : `$'${sheet}'`;
      return `${lead}[${s}.${a.toUpperCase()}${b ? `:.${b.toUpperCase()}` : ""}]`;
    }),
  );
  return renameCalls(refs, (name) => (ODF_VENDOR.has(name) ? `COM.MICROSOFT.${name}` : null));
}

/** The functions a formula calls that the engine does not know, upper case. */
const isNameChar = (ch: number) => (ch >= 65 && ch <= 90) || (ch >= 97 && ch <= 122) || (ch >= 48 && ch <= 57) || ch === 95 || ch === 46;
const isLetter = (ch: number) => (ch >= 65 && ch <= 90) || (ch >= 97 && ch <= 122);
/** Characters after which a name is part of a reference or a longer name, not a function's. */
const joinsName = (ch: number) => isNameChar(ch) || ch === 33 || ch === 36 || ch === 39;

/** Functions a formula body calls, outside its string literals, read in one pass: a million formulas may be read. */
export function unknownFunctions(body: string): string[] {
  let out: Set<string> | null = null;
  const n = body.length;
  // A quote left open at the end opens no literal.
  let lastOpen = -1;
  if (body.includes('"')) {
    let quotes = 0;
    for (let at = body.indexOf('"'); at >= 0; at = body.indexOf('"', at + 1)) quotes++;
    if (quotes % 2 === 1) lastOpen = body.lastIndexOf('"');
  }
  let quoted = false;
  for (let i = 0; i < n; i++) {
    const ch = body.charCodeAt(i);
    if (ch === 34) {
      if (i !== lastOpen) quoted = !quoted;
      continue;
    }
    if (quoted || !isLetter(ch) || (i > 0 && joinsName(body.charCodeAt(i - 1)))) continue;
    let end = i + 1;
    while (end < n && isNameChar(body.charCodeAt(end))) end++;
    let next = end;
    while (next < n && (body.charCodeAt(next) === 32 || body.charCodeAt(next) === 9 || body.charCodeAt(next) === 10 || body.charCodeAt(next) === 13)) next++;
    if (body.charCodeAt(next) === 40) {
      const name = body.slice(i, end).toUpperCase();
      if (!knownFunctions().has(name)) (out ??= new Set()).add(name);
    }
    i = end - 1;
  }
  return out ? [...out] : [];
}
