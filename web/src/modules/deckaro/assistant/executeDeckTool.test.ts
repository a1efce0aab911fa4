import { describe, expect, it } from "vitest";
import { newDeck } from "../model/layouts";
import { docOfLines } from "../model/text";
import type { DeckDocument, Slide, SlideElement } from "../model/types";
import { executeDeckTool, type DeckToolContext } from "./executeDeckTool";
import type { DeckProposal } from "./proposals";

const shape = (id: string, extra: object = {}): SlideElement => ({ id, layerId: "contenu", kind: "shape", shape: "rect", x: 100, y: 100, w: 200, h: 100, fill: null, stroke: null, ...extra });
const titled = (id: string, title: string, elements: SlideElement[] = []): Slide => ({
  id,
  layout: "titleContent",
  notes: "",
  elements: [{ id: `${id}-t`, layerId: "contenu", kind: "text", role: "title", x: 90, y: 65, w: 1100, h: 115, doc: docOfLines(title) }, ...elements],
});

/** Three slides; the second holds a box, a picture and a line, and the deck a shared logo. */
function deck(): DeckDocument {
  const base = newDeck();
  return {
    ...base,
    shared: [{ id: "logo", layerId: "fond", kind: "image", src: "data:image/png;base64,AA==", fit: "contain", alt: "Logo de l'équipe", x: 1180, y: 20, w: 80, h: 40 }],
    slides: [
      titled("s1", "  Ouverture   du\n bal "),
      { ...titled("s2", "Chiffres", [shape("box", { doc: docOfLines("Ventes d'aujourd'hui : +12 %") }), { id: "pic", layerId: "contenu", kind: "image", src: "data:,", fit: "cover", x: 0, y: 0, w: 10, h: 10 }, { id: "ln", layerId: "contenu", kind: "line", routing: "straight", stroke: { color: "@text", width: 2, dash: "solid" }, from: { x: 1, y: 2, attach: { id: "box", anchor: "left" } }, to: { x: 30.4, y: 40.6 } }]), notes: "Parler vite" },
      { ...titled("s3", "Fin"), skipped: true },
    ],
  };
}

const context = (d: DeckDocument = deck()): DeckToolContext => ({ name: "Bilan", deck: () => d, currentSlideId: () => "s2", selection: () => ["box"] });
const run = (name: string, input: unknown, proposals: DeckProposal[] = [], d?: DeckDocument) => {
  const r = executeDeckTool(context(d), name, input, proposals);
  return { ...r, json: JSON.parse(r.result) };
};

describe("the deck tools read", () => {
  it("describes the presentation: size, layers, slides with their titles, the current slide and selection", () => {
    const { json, sent, isError } = run("describe_presentation", {});
    expect(isError).toBe(false);
    expect(json).toMatchObject({ name: "Bilan", slide_size: { width: 1280, height: 720 }, current_slide: 2, selected_objects: ["box"] });
    expect(json.layers).toEqual([
      { name: "Fond commun", shared_on_all_slides: true, visible: true, locked: false },
      { name: "Contenu", shared_on_all_slides: false, visible: true, locked: false },
    ]);
    expect(json.slides).toEqual([
      { slide: 1, layout: "titleContent", title: "Ouverture du bal", objects: 1 },
      { slide: 2, layout: "titleContent", title: "Chiffres", objects: 4 },
      { slide: 3, layout: "titleContent", title: "Fin", objects: 1, skipped: true },
    ]);
    expect(sent).toEqual({ kind: "outline", slides: 3 });
  });

  it("reads a slide: shared objects first, texts, lines with their attachments, the notes and the words sent", () => {
    const { json, sent } = run("read_slide", { slide: "2" });
    expect(json.objects.map((o: { id: string }) => o.id)).toEqual(["logo", "s2-t", "box", "pic", "ln"]);
    expect(json.objects[0]).toEqual({ id: "logo", kind: "image", layer: "Fond commun", shared: true, x: 1180, y: 20, width: 80, height: 40, text: "Logo de l'équipe" });
    expect(json.objects[2]).toMatchObject({ shape: "rect", text: "Ventes d'aujourd'hui : +12 %" });
    expect(json.objects[4]).toEqual({ id: "ln", kind: "line", layer: "Contenu", from: { x: 1, y: 2, attached_to: "box" }, to: { x: 30, y: 41 } });
    expect(json.notes).toBe("Parler vite");
    // Logo, de, l'équipe, Chiffres, Ventes, d'aujourd'hui, 12, Parler, vite.
    expect(sent).toEqual({ kind: "slide", number: 2, objects: 5, words: 9 });
  });

  it.each([[0], [4], ["2a"], [1.5], [null]])("refuses the slide %s", (slide) => {
    expect(run("read_slide", { slide })).toMatchObject({ isError: true, json: { error: "Diapositive invalide (la présentation en compte 3)." } });
  });

  it("reads through this request's earlier proposals, with slide numbers as the model read them", () => {
    const added = run("add_slide", { after: 2, title: "Nouvelle" }).proposed!;
    const shaped = run("add_shape", { slide: 1, shape: "star", x: 10, y: 10, width: 50, height: 50 }).proposed!;
    const third = run("read_slide", { slide: 3 }, [added, shaped]).json;
    expect(third.objects.map((o: { id: string }) => o.id)).toEqual(["logo", "s3-t"]);
    const first = run("read_slide", { slide: 1 }, [added, shaped]).json;
    expect(first.objects.at(-1)).toMatchObject({ kind: "shape", shape: "star", x: 10, width: 50 });
  });

  it("answers unknown tools and input that is not an object", () => {
    expect(run("format_disk", {}).json).toEqual({ error: "Outil inconnu : format_disk." });
    expect(run("read_slide", "2").json).toEqual({ error: "Diapositive invalide (la présentation en compte 3)." });
  });
});

describe("the deck tools propose", () => {
  it.each([
    ["add_slide", { after: 4, title: "x" }, "`after` doit être compris entre 0 et 3."],
    ["add_slide", { after: 1 }, "`title` doit être une chaîne."],
    ["add_slide", { after: 1, title: "x", body: "a".repeat(20_001) }, "`body` est trop long."],
    ["set_text", { slide: 2, object: "pic", markdown: "x" }, "Objet introuvable sur cette diapositive, ou sans texte libre (image, tableau, trait). Utiliser un identifiant rendu par read_slide."],
    ["set_text", { slide: 2, object: "box", markdown: 3 }, "`markdown` invalide ou trop long."],
    ["add_shape", { slide: 1, shape: "rect", x: 1300, y: 10, width: 50, height: 50 }, "L'objet serait hors de la diapositive (1280 × 720 px)."],
    ["add_shape", { slide: 1, shape: "rect", x: 10, y: 10, width: 3, height: 50 }, "`x`, `y`, `width` et `height` doivent être des nombres (taille d'au moins 4 px)."],
    ["add_shape", { slide: 1, shape: "blob", x: 10, y: 10, width: 30, height: 50 }, "`shape` inconnu."],
    ["add_table", { slide: 1, x: 0, y: 0, width: 39, height: 20, rows: [["a"]] }, "`x`, `y`, `width` et `height` doivent être des nombres (au moins 40 × 20 px)."],
    ["add_table", { slide: 1, x: 0, y: 0, width: 40, height: 20, rows: ["a"] }, "`rows` doit être une liste non vide de lignes (listes de textes)."],
    ["add_chart", { slide: 1, chart: "radar", x: 0, y: 0, width: 80, height: 60, rows: [] }, "`chart` doit valoir bar, line, area ou pie."],
    ["add_chart", { slide: 1, chart: "bar", x: 0, y: 0, width: 80, height: 60, rows: [["Mois", "Ventes"]] }, "`rows` doit contenir une ligne d'en-tête et au moins une ligne de données."],
    ["add_chart", { slide: 1, chart: "bar", x: 0, y: 0, width: 80, height: 60, rows: [["Mois", "Ventes"], ["Mai", "beaucoup"]] }, "Aucune valeur numérique dans `rows` : chaque ligne doit donner une catégorie puis des nombres."],
    ["arrange", { slide: 2, objects: ["box"], action: "shuffle" }, "`action` inconnue."],
    ["arrange", { slide: 2, objects: ["ln", "ghost"], action: "align_left" }, "Aucun de ces objets n'est sur la diapositive (ou ce sont des traits)."],
    ["arrange", { slide: 2, objects: ["box", "ln"], action: "same_size" }, "Il faut au moins deux objets pour cette action."],
    ["delete_objects", { slide: 2, objects: ["ghost"] }, "Aucun de ces objets n'est sur la diapositive."],
    ["set_notes", { slide: 2, notes: null }, "`notes` doit être une chaîne."],
  ])("%s refuses with %3$s", (name, input, message) => {
    const refused = run(name, input);
    expect(refused).toMatchObject({ isError: true, json: { error: message } });
    expect(refused.proposed).toBeUndefined();
  });

  it("refuses new objects when every content layer is locked", () => {
    const d = deck();
    const locked = { ...d, layers: d.layers.map((l) => ({ ...l, locked: true })) };
    expect(run("add_table", { slide: 1, x: 0, y: 0, width: 40, height: 20, rows: [["a"]] }, [], locked).json).toEqual({ error: "Tous les calques de contenu sont verrouillés." });
  });

  it("proposes without changing the deck, and builds complete objects", () => {
    const d = deck();
    const shapeCall = run("add_shape", { slide: 2, shape: "ellipse", x: 10.4, y: 20.6, width: 100, height: 50, text: "**Clé**", fill: "red" }, [], d);
    expect(shapeCall.json).toEqual({ status: "en attente de validation par l'utilisateur", id: expect.any(String) });
    expect(shapeCall.proposed).toMatchObject({
      kind: "add_object",
      slideId: "s2",
      number: 2,
      element: { id: shapeCall.json.id, kind: "shape", shape: "ellipse", layerId: "contenu", x: 10, y: 21, w: 100, h: 50, fill: "@accent", stroke: null, doc: { type: "doc", content: [{ type: "paragraph", content: [{ type: "text", text: "Clé", marks: [{ type: "bold" }] }] }] } },
    });
    expect(run("add_chart", { slide: 1, chart: "pie", x: 0, y: 0, width: 80, height: 60, rows: [["Part", "Valeur"], ["A", "1,5"]] }).proposed).toMatchObject({ element: { kind: "chart", chart: "pie", legend: true, sizePt: 12, cells: [["Part", "Valeur"], ["A", "1,5"]] } });
    expect(run("add_table", { slide: 1, x: 0, y: 0, width: 40, height: 20, rows: [["a", "b"], ["c"]], header: false }).proposed).toMatchObject({ element: { kind: "table", header: false, banded: true, sizePt: 14, cells: [["a", "b"], ["c", ""]] } });
    expect(run("set_text", { slide: 2, object: "box", markdown: "Neuf" }).proposed).toMatchObject({ kind: "set_text", objectId: "box", before: "Ventes d'aujourd'hui : +12 %" });
    expect(run("add_slide", { after: 0, title: "Tête", layout: "nope", body: "  " }).proposed).toEqual({ kind: "add_slide", afterSlideId: null, layout: "titleContent", title: "Tête", body: null });
    expect(run("arrange", { slide: 2, objects: ["box", "pic", "ln", "logo"], action: "align_top" })).toMatchObject({ json: { objects: 3 }, proposed: { objectIds: ["logo", "box", "pic"] } });
    expect(d).toEqual(deck());
  });
});
