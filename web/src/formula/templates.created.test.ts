// The templates' workbooks evaluated by this formula engine. Two sources: the registry text as
// the program ships it (always), and the workbooks the back end actually created from it, which
// its template tests write to $VARELIX_BUILD_DIR/template-workbooks.json (`make test` runs them
// first and exports that folder; that part is skipped without it). No formula may answer an
// error value, and chosen cells must hold what each template's description promises.
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { fromDay, toDay } from "./dates";
import { isError, showValue } from "./index";
import type { Value } from "./values";
import { Workbook } from "./workbook";

interface CreatedSheet {
  id: string;
  name: string;
  cells: [address: string, value: string, dataType: string][];
}
interface CreatedWorkbook {
  template: string;
  sheets: CreatedSheet[];
}
interface RegistrySheet {
  name: string;
  cells: { address: string; value: string; data_type: string }[];
  settings?: { key: string; value_json: string }[];
}
interface RegistryTemplate {
  id: string;
  sheets: RegistrySheet[];
}

// Sunday 15 March 2026, noon: every TODAY() of the checks below reads this day.
const NOW = Date.UTC(2026, 2, 15, 12);
const TODAY = toDay(2026, 3, 15);

function colName(index: number): string {
  let s = "";
  for (let n = index + 1; n > 0; n = Math.floor((n - 1) / 26)) s = String.fromCharCode(65 + ((n - 1) % 26)) + s;
  return s;
}

const registry = JSON.parse(
  readFileSync(join(__dirname, "../../../src/tabrio/templates/registry.json"), "utf8"),
) as RegistryTemplate[];

/** "{{day:N}}" as the back end writes it for a workbook made on `today`. */
function dayOf(today: number, offset: string): string {
  const { y, m, d } = fromDay(today + Number(offset));
  return `${y},${m},${d}`;
}

/**
 * A template made into a workbook the way the back end does on `today`: sheet
 * placeholders become ids, day placeholders that day moved by their days.
 */
function fromRegistry(t: RegistryTemplate, today = TODAY): CreatedWorkbook {
  const id = (i: number) => `sheet-${i}`;
  const replace = (text: string) =>
    text
      .replace(/\{\{sheet:(0|[1-9][0-9]*)\}\}/g, (whole, n: string) => (Number(n) < t.sheets.length ? id(Number(n)) : whole))
      .replace(/\{\{day:([+-]?\d+)\}\}/g, (_, n: string) => dayOf(today, n));
  return {
    template: t.id,
    sheets: t.sheets.map((s, i) => ({ id: id(i), name: s.name, cells: s.cells.map((c) => [c.address, replace(c.value), c.data_type]) })),
  };
}

function load(created: CreatedWorkbook, now = NOW): Workbook {
  const wb = new Workbook({ clock: () => now, random: () => 0.5 });
  wb.setSheets(created.sheets.map((s) => ({ id: s.id, name: s.name })));
  for (const sheet of created.sheets) wb.loadCells(sheet.id, sheet.cells.map(([address, value]) => [address, value] as const));
  return wb;
}

function formulaErrors(created: CreatedWorkbook): string[] {
  const wb = load(created);
  const errors: string[] = [];
  for (const sheet of created.sheets)
    for (const [address, value, dataType] of sheet.cells) {
      if (dataType !== "formula") continue;
      const result = wb.value(sheet.id, address);
      if (isError(result)) errors.push(`${sheet.name}!${address} ${value} → ${showValue(result)}`);
    }
  return errors;
}

/** One template's workbook, read by sheet name. */
function opened(id: string) {
  const created = fromRegistry(registry.find((t) => t.id === id)!);
  const wb = load(created);
  const sheetId = (name: string) => created.sheets.find((s) => s.name === name)!.id;
  return {
    wb,
    created,
    value: (sheet: string, address: string): Value => wb.value(sheetId(sheet), address),
    set: (sheet: string, address: string, text: string | null) => wb.editCells(sheetId(sheet), [[address, text]]),
    settings: (sheet: string, key: string): unknown => {
      const s = registry.find((t) => t.id === id)!.sheets.find((x) => x.name === sheet)!;
      const found = s.settings?.find((x) => x.key === key);
      return found ? JSON.parse(found.value_json) : undefined;
    },
  };
}

describe("the templates of the registry", () => {
  it.each(registry.map((t) => [t.id, t] as const))("%s evaluates without an error value", (_, template) => {
    const created = fromRegistry(template);
    expect(created.sheets.flatMap((s) => s.cells.filter(([, , type]) => type === "formula")).length).toBeGreaterThan(0);
    expect(formulaErrors(created)).toEqual([]);
  });

  it.each([0, 400, 3000])("the trip, the wedding and the invoice open live when made %i days later", (later) => {
    const shown = (id: string, sheet: string, address: string) => {
      const created = fromRegistry(registry.find((t) => t.id === id)!, TODAY + later);
      return load(created, NOW + later * 86_400_000).value(created.sheets.find((s) => s.name === sheet)!.id, address);
    };
    expect(shown("planificateur-voyage", "Voyage", "C3")).toBe("Départ dans 119 jours");
    expect(shown("organisation-mariage", "Mariage", "C3")).toMatch(/^Encore 188 jours, /);
    expect(shown("facture", "Facture", "B6")).toBe("À régler");
  });

  it("the invoice spells the amount due in French words, cents included", () => {
    const inv = opened("facture");
    const cases: [number, string][] = [
      [0, "zéro euro"],
      [1, "un euro"],
      [7, "sept euros"],
      [21, "vingt et un euros"],
      [71, "soixante et onze euros"],
      [80, "quatre-vingts euros"],
      [99, "quatre-vingt-dix-neuf euros"],
      [100, "cent euros"],
      [200, "deux cents euros"],
      [280.5, "deux cent quatre-vingts euros et cinquante centimes"],
      [1000, "mille euros"],
      [1001, "mille un euros"],
      [3830.24, "trois mille huit cent trente euros et vingt-quatre centimes"],
      [20000, "vingt mille euros"],
      [80000, "quatre-vingt mille euros"],
      [200000, "deux cent mille euros"],
      [999999.99, "neuf cent quatre-vingt-dix-neuf mille neuf cent quatre-vingt-dix-neuf euros et quatre-vingt-dix-neuf centimes"],
      [2000000, "deux millions d'euros"],
      [0.01, "un centime"],
    ];
    const got = cases.map(([amount]) => {
      inv.set("Facture", "B23", String(amount));
      return [amount, inv.value("Facture", "B25")];
    });
    expect(got).toEqual(cases);
  });

  it("the invoice totals VAT rate by rate and dates its due day", () => {
    const inv = opened("facture");
    // 1,300 + 1,296 + 900 at 20 %, 128 at 5.5 %
    expect(inv.value("Facture", "F16")).toBe(3624);
    expect(inv.value("Facture", "F17")).toBe(699.2);
    expect(inv.value("Facture", "F19")).toBe(7.04);
    expect(inv.value("Facture", "F20")).toBeCloseTo(4330.24, 6);
    expect(inv.value("Facture", "B23")).toBeCloseTo(3830.24, 6);
    expect(inv.value("Facture", "B25")).toBe("trois mille huit cent trente euros et vingt-quatre centimes");
    expect(inv.value("Facture", "B5")).toBe(toDay(2026, 4, 1));
    expect(inv.value("Facture", "B6")).toBe("À régler");
  });

  it("the project Gantt shows every task over its weeks, marks the current week and counts each person once", () => {
    const g = opened("suivi-de-projet");
    const v = (a: string) => g.value("Planning", a);
    const weekCols = Array.from({ length: 14 }, (_, i) => String.fromCharCode(72 + i)); // H … U
    expect(v("B2")).toBe(toDay(2026, 2, 16)); // the Monday three weeks before the current week
    const rows: { name: string; person: Value; end: Value; bars: Value[] }[] = [];
    for (let r = 6; v(`A${r}`) !== null; r++)
      rows.push({ name: String(v(`A${r}`)), person: v(`B${r}`), end: v(`E${r}`), bars: weekCols.map((c) => v(`${c}${r}`)) });
    expect(rows.map((r) => r.name)).toContain("Mise en service");
    for (const row of rows) expect(row.bars.some((b) => b !== ""), `${row.name} has no bar`).toBe(true);
    const lastWeek = v(`${weekCols.at(-1)}5`) as number;
    expect(Math.max(...rows.map((r) => r.end as number))).toBeLessThan(lastWeek + 7);
    const service = rows.find((r) => r.name === "Mise en service")!;
    expect(service.end).toBe(toDay(2026, 4, 28));
    expect(service.bars.filter((b) => b === 1)).toHaveLength(1);
    // Maquettes ended on 11 March at 60 %: late, its bar in the late colour.
    const mockups = rows.find((r) => r.name === "Maquettes")!;
    expect(mockups.bars.filter((b) => b !== "")).toEqual([2, 2]);
    expect(rows.find((r) => r.name.startsWith("Jalon : maquettes"))!.bars.filter((b) => b !== "")).toEqual(["◆"]);
    // the mark stands over the week of 9 March only
    const marks = weekCols.map((c) => v(`${c}4`));
    expect(marks.filter((m) => m !== "")).toHaveLength(1);
    expect(v(`${weekCols[marks.findIndex((m) => m !== "")]}5`)).toBe(toDay(2026, 3, 9));
    expect(v("A29")).toBe("Personne");
    const load = [30, 31, 32, 33].map((r) => [v(`A${r}`), v(`B${r}`)]);
    expect(load).toEqual([["Alice", 21], ["Bruno", 17], ["Chloé", 22], ["David", 12]]);
    expect(v("B34")).toBe(rows.reduce((sum, r) => sum + (r.person ? (v(`D${6 + rows.indexOf(r)}`) as number) : 0), 0));
    // the chart sheet draws that table: one bar per person
    const chartText = g.created.sheets.find((s) => s.name === "Charge")!.cells[0][1];
    const chart = JSON.parse(chartText.slice(chartText.indexOf(":") + 1)) as { source: { range: string; sheetId: string } };
    expect(chart.source).toMatchObject({ range: "A29:C33", sheetId: "sheet-0" });
    expect(g.value("Budget", "D8")).toBe(21 * 550 + 17 * 480 + 22 * 620 + 12 * 510);
    expect(v("B27")).toBe("Maquettes, Jalon : maquettes validées");
    // weekly load: per person, the tasks touching each week; the team row adds them up
    weekCols.forEach((c, w) => {
      const perPerson = ["Alice", "Bruno", "Chloé", "David"].map((p) => rows.filter((r) => r.person === p && r.bars[w] !== "").length);
      expect([37, 38, 39, 40].map((r) => v(`${c}${r}`)), `week ${c}`).toEqual(perPerson);
      expect(v(`${c}41`)).toBe(perPerson.reduce((a, b) => a + b, 0));
    });
    expect(v("R39")).toBe(2); // Chloé: the go / no-go milestone and the start of service in the week of 27 April
  });

  it("the yearly calendar lays out twelve month grids from the year, holidays and events marked", () => {
    const cal = opened("calendrier-annuel");
    const v = (a: string) => cal.value("Calendrier", a);
    // January's grid: rows 6 to 11, Monday to Sunday in A to G; 1 January 2026 is a Thursday.
    expect(["A6", "B6", "C6", "D6", "E6", "F6", "G6"].map(v)).toEqual(["", "", "", "1 ★", 2, 3, 4]);
    expect(v("Z19")).toBe("jeudi");
    expect(v("B9")).toBe(20);
    // February, second block of the first band (I to O): the 14th is Jeanne's birthday, a Saturday.
    expect(v("N8")).toBe("14 •");
    // December, last block (Q to W, rows 33 to 38): the 25th, a Friday, is a holiday.
    expect(v("U36")).toBe("25 ★");
    // working days: 22 weekdays in January less New Year's Day; in May 2026, 21 less four holidays
    expect([v("AC5"), v("AC9")]).toEqual([21, 17]);
    // 2026: 261 weekdays, nine holidays on a weekday (15 August and 1 November fall on a weekend)
    expect(v("AC17")).toBe(252);
    expect(v("Z20")).toBe(toDay(2026, 4, 5));
    expect(cal.value("Jours fériés", "B14")).toBe(9);
    cal.set("Calendrier", "C2", "2027");
    expect(["A6", "B6", "C6", "D6", "E6", "F6", "G6"].map(v)).toEqual(["", "", "", "", "1 ★", 2, 3]);
    expect(v("Z19")).toBe("vendredi");
    expect(v("Z20")).toBe(toDay(2027, 3, 28));
  });

  it("the habit tracker covers a whole month and finds each habit's longest streak", () => {
    const hab = opened("suivi-habitudes");
    const v = (a: string) => hab.value("Habitudes", a);
    const dayCols = Array.from({ length: 31 }, (_, i) => colName(2 + i)); // C … AG
    expect(dayCols.map((c) => v(`${c}4`))).toEqual(Array.from({ length: 31 }, (_, i) => i + 1));
    expect(["C3", "D3", "I3", "J3"].map(v)).toEqual(["D", "L", "S", "D"]); // 1 March 2026 is a Sunday
    expect(["AH4", "AI4", "AJ4", "AK4", "AL4"].map(v)).toEqual(["Tenus", "Taux", "Atteint", "Série max", "Reste à faire"]);
    for (let r = 5; r <= 10; r++) {
      const ticks = dayCols.map((c) => v(`${c}${r}`));
      let run = 0;
      let longest = 0;
      for (const t of ticks) longest = Math.max(longest, (run = t === true ? run + 1 : 0));
      const kept = ticks.filter((t) => t === true).length;
      expect([v(`AH${r}`), v(`AK${r}`), v(`AJ${r}`)]).toEqual([kept, longest, kept >= (v(`B${r}`) as number) ? "Oui" : "Non"]);
    }
    expect(v("AK5")).toBe(4);
    // the weekly table splits each habit's month into spans of seven days
    for (let i = 0; i < 6; i++) {
      const ticks = dayCols.map((c) => v(`${c}${5 + i}`));
      const spans = [0, 1, 2, 3, 4].map((k) => ticks.slice(7 * k, 7 * k + 7).filter((t) => t === true).length);
      expect(["C", "D", "E", "F", "G"].map((c) => v(`${c}${28 + i}`))).toEqual(spans);
    }
    // two goals are missed: the tip names the habit kept least often
    expect(v("B14")).toBe("4 / 6");
    expect(v("B16")).toBe("Misez sur « Méditer 10 min » : c'est l'habitude la moins tenue ; visez un jour de plus chaque semaine.");
    // February has 28 days: the last three columns go blank
    hab.set("Habitudes", "B2", "=DATE(2026,2,1)");
    expect(["AD4", "AE4", "AF4", "AG4"].map(v)).toEqual([28, "", "", ""]);
  });

  it("the monthly budget totals the operations per category and lists the five biggest expenses", () => {
    const bud = opened("budget-personnel");
    const v = (a: string) => bud.value("Budget", a);
    const ops = bud.created.sheets[1].cells.filter(([a]) => /^[BCD]\d+$/.test(a) && a !== "D1" && a !== "B1" && a !== "C1");
    const byRow = new Map<string, Record<string, string>>();
    for (const [a, value] of ops) byRow.set(a.slice(1), { ...byRow.get(a.slice(1)), [a[0]]: value });
    const rows = [...byRow.values()].map((r) => ({ label: r.B, cat: r.C, amount: Number(r.D) }));
    const spent = (cat: string) => rows.filter((r) => r.cat === cat).reduce((s, r) => s + r.amount, 0);
    const total = rows.reduce((s, r) => s + r.amount, 0);
    expect(v("B8")).toBe(2600);
    expect(v("C12")).toBeCloseTo(spent("Alimentation"), 6);
    expect(v("C19")).toBeCloseTo(total, 6);
    expect(v("B24")).toBeCloseTo(2600 - total, 6);
    expect(v("B23")).toBe(300);
    expect(v("B25")).toBeCloseTo((300 + (2600 - total)) / 2600, 9);
    // the gauge turns amber from 80 % of the budget and red beyond it
    // savings are a goal, not an expense: reaching them is good
    expect(v("E18")).toBe((v("D18") as number) >= 1 ? "OK" : "À compléter");
    const states = [11, 12, 13, 14, 15, 16, 17].map((r) => {
      const ratio = spent(v(`A${r}`) as string) / (v(`B${r}`) as number);
      return [v(`E${r}`), ratio > 1 ? "Dépassé" : ratio >= 0.8 ? "Attention" : "OK"];
    });
    for (const [shown, wanted] of states) expect(shown).toBe(wanted);
    expect(new Set(states.map(([s]) => s))).toEqual(new Set(["OK", "Attention", "Dépassé"]));
    const biggest = rows.filter((r) => r.cat !== "Épargne").sort((a, b) => b.amount - a.amount).slice(0, 5);
    expect([29, 30, 31, 32, 33].map((r) => [v(`A${r}`), v(`B${r}`)])).toEqual(biggest.map((r) => [r.label, r.amount]));
    // the weekly totals of the operations sheet cover the whole month
    const weekly = [11, 12, 13, 14, 15, 16].reduce((s, r) => s + (bud.value("Opérations", `H${r}`) as number), 0);
    expect(weekly).toBeCloseTo(total, 6);
    expect(bud.value("Opérations", "G11")).toBe(9); // Sunday 1 March 2026 belongs to ISO week 9
  });

  it("the tasks template builds 'my day' with FILTER and SORTBY and counts delays and progress by area", () => {
    const tp = opened("taches-priorites");
    const task = (r: number) => ({
      name: tp.value("Tâches", `A${r}`),
      area: tp.value("Tâches", `B${r}`),
      important: tp.value("Tâches", `D${r}`),
      done: tp.value("Tâches", `E${r}`),
      left: tp.value("Tâches", `F${r}`) as number,
    });
    const tasks = Array.from({ length: 24 }, (_, i) => task(i + 2));
    const open = tasks.filter((t) => t.done === false);
    const wanted = open
      .filter((t) => t.left <= 3)
      .sort((a, b) => a.left - b.left)
      .slice(0, 6)
      .map((t) => [t.name, t.left, t.area]);
    const v = (a: string) => tp.value("Priorités", a);
    expect([11, 12, 13, 14, 15, 16].map((r) => [v(`A${r}`), v(`B${r}`), v(`C${r}`)])).toEqual(wanted);
    expect(v("B18")).toBe(open.filter((t) => t.left < 0).length);
    expect(v("B5")).toBe(`${open.filter((t) => t.important === true && t.left <= 3).length} — faire maintenant`);
    const work = tasks.filter((t) => t.area === "Travail");
    expect(v("E23")).toBeCloseTo(work.filter((t) => t.done === true).length / work.length, 9);
    const due = (r: number) => tp.value("Tâches", `C${r}`) as number;
    const openWork = Array.from({ length: 24 }, (_, i) => i + 2).filter((r) => tp.value("Tâches", `B${r}`) === "Travail" && tp.value("Tâches", `E${r}`) === false);
    expect(v("G23")).toBe(Math.min(...openWork.map(due)));
    expect(v("F23")).toBeCloseTo(openWork.reduce((s, r) => s + (tp.value("Tâches", `H${r}`) as number), 0), 9);
    // raising the threshold moves tasks from "plan" to "do now"
    tp.set("Priorités", "B2", "10");
    expect(v("B5")).toBe(`${open.filter((t) => t.important === true && t.left <= 10).length} — faire maintenant`);
  });

  it("the trip planner converts currencies, totals by item and settles who owes whom", () => {
    const trip = opened("planificateur-voyage");
    const d = (a: string) => trip.value("Dépenses", a);
    const rates: Record<string, number> = { EUR: 1, GBP: 1.17, USD: 0.92, CHF: 1.05, MAD: 0.092 };
    const rows = Array.from({ length: 16 }, (_, i) => i + 2).map((r) => ({
      post: d(`B${r}`) as string,
      who: d(`C${r}`) as string,
      euros: Math.round((d(`D${r}`) as number) * rates[d(`E${r}`) as string]! * 100) / 100,
    }));
    expect(rows.map((_, i) => d(`H${i + 2}`))).toEqual(rows.map((r) => r.euros));
    expect(d("H13")).toBe(46.8); // 40 GBP
    const sum = (list: { euros: number }[]) => list.reduce((s, r) => s + r.euros, 0);
    expect(trip.value("Voyage", "C18")).toBeCloseTo(sum(rows.filter((r) => r.post === "Repas")), 9);
    expect(trip.value("Voyage", "C22")).toBeCloseTo(sum(rows), 9);
    // each pays a third: whoever paid less pays back whoever paid more
    const people = ["Léa", "Marc", "Sam"];
    const share = sum(rows) / 3;
    const balance = people.map((p) => Math.round((sum(rows.filter((r) => r.who === p)) - share) * 100) / 100);
    const euros = (n: number) => n.toFixed(2).replace(".", ",");
    const debtors = people.filter((_, i) => balance[i]! < 0);
    const creditors = people.filter((_, i) => balance[i]! > 0);
    const wanted =
      debtors.length >= 2
        ? debtors.map((p) => `${p} doit ${euros(-balance[people.indexOf(p)]!)} € à ${creditors[0]}`)
        : creditors.map((p) => `${debtors[0]} doit ${euros(balance[people.indexOf(p)]!)} € à ${p}`);
    expect(trip.value("Voyage", "B38")).toBe(wanted.join(" ; "));
    expect(trip.value("Voyage", "B7")).toBe(toDay(2026, 7, 13));
    expect(trip.value("Voyage", "B37")).toBeCloseTo(5 / 12, 9);
  });

  it("the inventory computes stock from the movements and orders whole supplier batches", () => {
    const inv = opened("inventaire-stock");
    const mv = (a: string) => inv.value("Mouvements", a);
    const moves = Array.from({ length: 36 }, (_, i) => i + 2).map((r) => ({ ref: mv(`B${r}`), kind: mv(`C${r}`), qty: mv(`D${r}`) as number }));
    for (let r = 4; r <= 17; r++) {
      const v = (c: string) => inv.value("Stock", `${c}${r}`);
      const ref = v("A");
      const stock = moves.filter((m) => m.ref === ref).reduce((s, m) => s + (m.kind === "Entrée" ? m.qty : -m.qty), 0);
      const threshold = v("C") as number;
      const batch = v("D") as number;
      const order = stock < threshold ? Math.ceil((2 * threshold - stock) / batch) * batch : 0;
      const state = stock <= 0 ? "Rupture" : stock < threshold ? "Sous le seuil" : "OK";
      expect([ref, v("G"), v("H"), v("I")]).toEqual([ref, stock, order, state]);
    }
    expect([inv.value("Stock", "G6"), inv.value("Stock", "H6"), inv.value("Stock", "I6")]).toEqual([0, 16, "Rupture"]);
    expect(mv("E2")).toBe("Ramette A4");
  });

  it("the savings and loan templates answer the payments, durations and amortisation a bank would", () => {
    const sav = opened("epargne-dettes");
    const e = (a: string) => sav.value("Épargne", a);
    for (let r = 4; r <= 9; r++) {
      const [target, saved, months, rate, possible] = ["B", "C", "D", "E", "G"].map((c) => e(`${c}${r}`) as number);
      const g = (1 + rate! / 12) ** months!;
      expect(e(`F${r}`)).toBeCloseTo(((target! - saved! * g) * (rate! / 12)) / (g - 1), 2);
      // the months needed at the possible payment: the first month count whose balance reaches the target
      let balance = saved!;
      let n = 0;
      while (balance < target! - 1e-9) {
        balance = balance * (1 + rate! / 12) + possible!;
        n++;
      }
      expect(e(`H${r}`)).toBe(n);
    }
    // avalanche pays the 19 % card first; snowball the smallest balance
    expect(sav.value("Dettes", "B15")).toBe("Carte de crédit");
    sav.set("Dettes", "B2", "Boule de neige");
    expect(sav.value("Dettes", "B15")).toBe("Carte de crédit");
    sav.set("Dettes", "B6", "5000");
    expect(sav.value("Dettes", "B15")).toBe("Prêt travaux");

    const loan = opened("simulateur-emprunt");
    const l = (a: string) => loan.value("Emprunt", a);
    const r = 0.034 / 12;
    const payment = Math.round(((220000 * r) / (1 - (1 + r) ** -240)) * 100) / 100;
    expect(l("B9")).toBe(payment);
    expect(l("B10")).toBe(45.83);
    expect(l("B11")).toBeCloseTo(payment + 45.83, 9);
    expect(l("C43")).toBeCloseTo(220000, 4); // the principal of the twenty years sums to the loan
    expect(l("F36")).toBeCloseTo(0, 4); // nothing left after year 20
    expect(l("B17")).toBeCloseTo(payment * 12 - (l("C17") as number), 0);
    expect(l("B13")).toBeCloseTo((payment + 45.83) / 5200, 9);
    // the first months: interest on the balance, the rest of the payment to principal
    expect(l("B46")).toBe(Math.round(220000 * r * 100) / 100);
    expect((l("B46") as number) + (l("C46") as number)).toBeCloseTo(payment, 1);
    const twelve = Array.from({ length: 12 }, (_, i) => l(`C${46 + i}`) as number).reduce((s, x) => s + x, 0);
    expect(twelve).toBeCloseTo(l("C17") as number, 0);
  });

  it("the wedding planner dates its steps backwards and counts covers by table and diet", () => {
    const w = opened("organisation-mariage");
    const v = (a: string) => w.value("Mariage", a);
    expect(v("C7")).toBe(toDay(2025, 9, 19)); // twelve months before 19 September 2026
    expect(v("C17")).toBe(toDay(2026, 9, 4)); // half a month: fifteen days
    expect(v("E7")).toBe("Faite");
    expect([v("C11"), v("E11")]).toEqual([toDay(2026, 2, 19), "En retard"]); // outfits: seven months before, not done
    expect([v("C12"), v("E12")]).toEqual([toDay(2026, 3, 19), "Bientôt"]); // music: due within thirty days
    const g = (a: string) => w.value("Invités", a);
    const guests = Array.from({ length: 16 }, (_, i) => i + 2).map((r) => ({ reply: g(`C${r}`), table: g(`D${r}`), diet: g(`E${r}`), covers: g(`F${r}`) as number }));
    const yes = guests.filter((x) => x.reply === "Oui");
    expect(v("B23")).toBe(yes.reduce((s, x) => s + x.covers, 0));
    expect([2, 3, 4, 5, 6].map((r) => g(`I${r}`))).toEqual([1, 2, 3, 4, 5].map((t) => yes.filter((x) => x.table === t).reduce((s, x) => s + x.covers, 0)));
    expect(g("I10")).toBe(yes.filter((x) => x.diet === "Végétarien").reduce((s, x) => s + x.covers, 0));
    expect([w.value("Budget", "E11"), v("B27")]).toEqual([16830 - 8230, 16830 - 8230]);
  });

  it("the expense report applies mileage rates, company caps and recoverable VAT", () => {
    const ex = opened("note-de-frais");
    const v = (a: string) => ex.value("Note de frais", a);
    const caps: Record<string, [number, number]> = { Repas: [25, 0.1], Hôtel: [120, 0.1], Train: [300, 0.1], Péage: [100, 0.2], Parking: [40, 0.2], Fournitures: [80, 0.2] };
    let kept = 0;
    let vat = 0;
    for (let r = 6; r <= 17; r++) {
      const [nature, km, ttc] = [v(`B${r}`) as string, v(`D${r}`) as number, v(`E${r}`) as number];
      const line = km > 0 ? Math.round(km * 0.636 * 100) / 100 : Math.min(ttc, caps[nature]![0]);
      const lineVat = km > 0 ? 0 : Math.round((line - line / (1 + caps[nature]![1])) * 100) / 100;
      expect([nature, v(`G${r}`), v(`H${r}`)]).toEqual([nature, line, lineVat]);
      kept += line;
      vat += lineVat;
    }
    expect(v("G8")).toBe(117.02); // 184 km at 0.636 €/km for 5 CV
    expect([v("G7"), v("J7")]).toEqual([120, "Plafonné"]);
    expect(v("J10")).toBe("Justificatif manquant");
    expect(v("G19")).toBeCloseTo(kept, 6);
    expect(v("H19")).toBeCloseTo(vat, 6);
    expect(v("G21")).toBeCloseTo(kept - 150, 6);
    expect(v("A24")).toBe("Le 31/03/2026");
    ex.set("Note de frais", "E3", "8"); // beyond the table: the top rate
    expect(v("G8")).toBe(Math.round(184 * 0.697 * 100) / 100);
  });

  it("the report card, lab notebook, forecast, dashboard, leave planner and analysis compute what their descriptions say", () => {
    const card = opened("notes-et-moyenne");
    const b = (a: string) => card.value("Bulletin", a);
    const subjects = [4, 5, 6, 7, 8, 9].map((r) => ({ name: b(`A${r}`), coef: b(`B${r}`) as number, notes: ["C", "D", "E"].map((c) => b(`${c}${r}`) as number), klass: b(`G${r}`) as number }));
    const round2 = (n: number) => Math.round(n * 100) / 100;
    const means = subjects.map((x) => round2(x.notes.reduce((s, n) => s + n, 0) / 3));
    const coefs = subjects.reduce((s, x) => s + x.coef, 0);
    const overall = round2(means.reduce((s, m, i) => s + m * subjects[i]!.coef, 0) / coefs);
    expect(b("F11")).toBe(overall);
    expect(b("F13")).toBe(subjects[means.indexOf(Math.max(...means))]!.name);
    expect(b("F17")).toBe(round2((15 * (coefs + 4) - overall * coefs) / 4));
    expect(b("I7")).toBe(means[3]! >= 16 ? "Excellent" : means[3]! >= 13 ? "Bien" : means[3]! >= 10 ? "Assez bien" : "À renforcer");

    const lab = opened("mesures-et-unites");
    const c = (a: string) => lab.value("Chute libre", a);
    const g = [4, 5, 6, 7, 8, 9].map((r) => Math.round(((2 * (c(`A${r}`) as number)) / (c(`B${r}`) as number) ** 2) * 1000) / 1000);
    expect([4, 5, 6, 7, 8, 9].map((r) => c(`C${r}`))).toEqual(g);
    expect(c("C11")).toBe(Math.round((g.reduce((s, x) => s + x, 0) / 6) * 1000) / 1000);
    expect(c("I3")).toBe("Unités vérifiées");
    lab.set("Chute libre", "A3", "h (cm)");
    expect(c("I3")).toBe("Vérifiez les unités");
    const measured = c("C16") as { kind: string; value: number; uncertainty: number };
    expect([measured.kind, measured.value]).toEqual(["uncertain", c("C11")]);
    expect(measured.uncertainty).toBe(Math.max(...[4, 5, 6, 7, 8, 9].map((r) => c(`F${r}`) as number)));
    const vmax = Math.max(...[4, 5, 6, 7, 8, 9].map((r) => c(`D${r}`) as number));
    expect([c("B19"), c("B20"), c("B21")]).toEqual([vmax, Math.round(vmax * 3.6 * 100) / 100, Math.round((vmax / 0.44704) * 100) / 100]);
    expect(c("G9")).toBe(Math.round(Math.sqrt(2 * 9.81 * 3) * 1000) / 1000);

    const plan = opened("previsionnel-scenarios");
    const p = (a: string) => plan.value("Prévisionnel", a);
    // 14 € basket, 5.50 € cost per customer, 7,500 € fixed costs: 7500 / (8.5 × 30) → 30 customers a day
    expect(p("B23")).toBe(30);
    let running = -25000;
    let payback: unknown = "Au-delà de 12 mois";
    for (let r = 10; r <= 21; r++) {
      const customers = Math.round(60 * 30 * (p(`B${r}`) as number));
      expect(p(`E${r}`)).toBeCloseTo(customers * 14 - customers * 5.5 - 7500, 6);
      running += p(`E${r}`) as number;
      expect(p(`F${r}`)).toBeCloseTo(running, 6);
      if (running >= 0 && payback === "Au-delà de 12 mois") payback = p(`A${r}`);
    }
    expect(p("B24")).toBe(payback);

    const dash = opened("tableau-de-bord-ventes");
    const t = (a: string) => dash.value("Tableau de bord", a);
    const quarters = [4, 5, 6, 7].flatMap((r) => ["B", "C", "D", "E"].map((col) => t(`${col}${r}`) as number));
    expect(t("F8")).toBe(quarters.reduce((s, x) => s + x, 0));
    expect(t("B12")).toBe("Ouest");
    expect(t("B14")).toBe("T4");
    expect(t("I5")).toBeCloseTo(150 / 98 - 1, 12);
    expect([4, 5, 6, 7].reduce((s, r) => s + (t(`G${r}`) as number), 0)).toBeCloseTo(1, 12);
    expect(t("H4")).toBe("█".repeat(Math.round(((t("F4") as number) / (t("F8") as number)) * 40)));

    const leave = opened("planning-conges");
    const l = (a: string) => leave.value("Planning", a);
    // Claire takes five days of paid leave from 17 March: 22 − 5 left; the alert marks a working day under the minimum of 3
    expect([l("AH6"), l("AK6")]).toEqual([5, 17]);
    const present = (col: string) => 5 - ["4", "5", "6", "7", "8"].filter((r) => l(`${col}${r}`) !== null).length;
    expect(l("V10")).toBe(present("V"));
    // the alert is raised on working days only
    for (const col of ["C", "H", "V", "W", "X"]) {
      const weekend = ["S", "D"].includes(l(`${col}13`) as string);
      expect(l(`${col}11`), col).toBe(!weekend && (l(`${col}10`) as number) < 3 ? "!" : "");
      expect(l(`${col}12`)).toBe(5 - (l(`${col}10`) as number));
    }
    expect(l("C13")).toBe("D"); // Sunday 1 March 2026
    // March 2026 has 22 working days; Claire is away five of them
    expect(l("AM6")).toBe(22 - (l("AL6") as number));

    const an = opened("analyse-python");
    const m = (a: string) => an.value("Mesures", a);
    const xs = Array.from({ length: 30 }, (_, i) => m(`B${i + 4}`) as number);
    const ys = Array.from({ length: 30 }, (_, i) => m(`C${i + 4}`) as number);
    const mean = (a: number[]) => a.reduce((s, x) => s + x, 0) / a.length;
    const [mx, my] = [mean(xs), mean(ys)];
    const sxy = xs.reduce((s, x, i) => s + (x - mx) * (ys[i]! - my), 0);
    const sxx = xs.reduce((s, x) => s + (x - mx) ** 2, 0);
    const syy = ys.reduce((s, y) => s + (y - my) ** 2, 0);
    expect(m("H6")).toBeCloseTo(sxy / Math.sqrt(sxx * syy), 9);
    expect(m("H7")).toBeCloseTo(sxy / sxx, 9);
    const sd = Math.sqrt(syy / 29);
    expect(m("H11")).toBe(ys.filter((y) => Math.abs(Math.round(((y - my) / sd) * 100) / 100) > 2).length);
    expect(m("D37")).toBe(Math.round(mean(ys.slice(0, 7)) * 10) / 10);
    expect([m("B41"), m("D41")]).toEqual([2, Math.round(mean(ys.slice(28)) * 10) / 10]);
    expect(m("B46")).toBe(Math.round((my - (sxy / sxx) * mx + (sxy / sxx) * 5) * 10) / 10);
  });
});

const buildDir = process.env.VARELIX_BUILD_DIR;

describe.skipIf(!buildDir)("workbooks made by the back end from the templates", () => {
  const file = join(buildDir ?? "", "template-workbooks.json");

  it("were written by the back end's template tests", () => {
    expect(existsSync(file), `${file} is missing: run the back end's tests first`).toBe(true);
  });

  const created: CreatedWorkbook[] = existsSync(file) ? (JSON.parse(readFileSync(file, "utf8")) as CreatedWorkbook[]) : [];

  it("cover all eighteen templates", () => {
    expect(created.map((w) => w.template)).toHaveLength(18);
  });

  it.each(created.map((w) => [w.template, w] as const))("%s evaluates without an error value", (_, workbook) => {
    const formulas = workbook.sheets.flatMap((s) => s.cells.filter(([, , type]) => type === "formula"));
    expect(formulas.length).toBeGreaterThan(0);
    expect(formulaErrors(workbook)).toEqual([]);
  });
});

export { TODAY };
