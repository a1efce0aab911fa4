// "Bilan annuel illustré": seven composed slides on the default theme and layers.
import { BUILT_IN_THEMES } from "../model/themes";
import type { DeckDocument } from "../model/types";
import { illustration, kit, templateDeck } from "./kit";

export function buildAnnualReview(): DeckDocument {
  const th = BUILT_IN_THEMES[0], c = th.colors;
  const k = kit(th, false);
  const onContent = <T extends { layerId: string }>(e: T): T => ({ ...e, layerId: "contenu" });
  const title = (s: string) => k.text(80, 50, 1120, 90, s, { size: 40, color: c.text, bold: true });
  const slides = [
    k.slide(c.surface, "Présentez l'année en une phrase avant d'entrer dans les chiffres.", [
      k.picture(640, 0, 640, 720, illustration(c.accent, c.accent2, c.surface), "Paysage vallonné au soleil levant"),
      onContent(k.shape("rect", 60, 200, 560, 320, c.text)),
      k.text(90, 220, 500, 180, "Bilan annuel\n2024", { size: 48, color: "#ffffff", bold: true }),
      k.text(90, 410, 500, 80, "Atelier Boréal — assemblée générale", { size: 20, color: "#ffffff" }),
    ]),
    k.slide(c.background, "Trois chiffres, pas davantage. Dites-les à voix haute, dans cet ordre, puis taisez-vous un instant.", [
      title("Chiffres clés"),
      ...[["2,4 M€", "chiffre d'affaires"], ["+18 %", "clients actifs"], ["96 %", "commandes à l'heure"]].map(([v, l], i) =>
        onContent(k.shape("roundRect", 80 + i * 380, 220, 340, 260, [c.accent, c.accent2, c.text][i], "contenu", { text: `${v}\n${l}`, size: 28, color: "#ffffff", bold: true, align: "center" })),
      ),
    ]),
    k.slide(c.background, "Ce graphique est un vrai graphique : double-cliquez pour modifier ses données ou liez-le à une feuille du tableur.", [
      title("Ventes par trimestre"),
      k.chart("bar", 80, 160, 780, 480, [["", "2023", "2024"], ["T1", "480", "540"], ["T2", "510", "600"], ["T3", "530", "610"], ["T4", "590", "690"]]),
      onContent(k.shape("roundRect", 900, 200, 300, 180, c.surface, "contenu", { text: "+13 %\nsur l'année", size: 26, color: c.text, bold: true, align: "center" })),
      onContent(k.shape("roundRect", 900, 420, 300, 180, c.accent, "contenu", { text: "T4\nrecord", size: 26, color: "#ffffff", bold: true, align: "center" })),
    ]),
    k.slide(c.surface, "Une étape par trimestre : ce qui a été décidé, ce qui a été livré.", [
      title("Notre année"),
      ...["Janvier : nouvel atelier", "Avril : boutique en ligne", "Juillet : 12 embauches", "Octobre : label qualité"].map((s, i) =>
        onContent(k.shape("chevron", 80 + i * 280, 280, 290, 160, i % 2 ? c.accent2 : c.accent, "contenu", { text: s, size: 16, color: "#ffffff", bold: true, align: "center" })),
      ),
    ]),
    k.slide(c.background, "Laissez le public lire le tableau ; commentez seulement la ligne qui compte.", [
      title("Par activité"),
      k.table(80, 170, 760, 360, [["Activité", "2023", "2024", "Écart"], ["Fabrication", "1,2 M€", "1,4 M€", "+17 %"], ["Réparation", "0,5 M€", "0,6 M€", "+20 %"], ["Formation", "0,3 M€", "0,4 M€", "+33 %"]], [3, 2, 2, 2]),
      onContent(k.shape("callout", 880, 200, 320, 200, c.accent2, "contenu", { text: "La formation double en deux ans", size: 18, color: "#ffffff", bold: true, align: "center" })),
    ]),
    k.slide(c.text, "Lisez la citation lentement, puis nommez la personne.", [
      k.text(140, 180, 1000, 300, "« Nous avons appris à dire non pour mieux dire oui. »", { size: 44, color: "#ffffff", italic: true, align: "center" }),
      k.text(140, 500, 1000, 60, "— Claire Aubert, directrice", { size: 20, color: c.surface, align: "center" }),
    ]),
    k.slide(c.accent, "Finissez par ce que vous attendez de la salle.", [
      k.text(120, 200, 1040, 200, "Rejoignez-nous pour 2025", { size: 56, color: "#ffffff", bold: true, align: "center" }),
      k.text(120, 420, 1040, 60, "Trois chantiers ouverts, une équipe à compléter.", { size: 24, color: "#ffffff", align: "center" }),
      k.text(120, 620, 1040, 40, "Entreprise, personnes et chiffres fictifs : remplacez-les par les vôtres.", { size: 12, color: "#ffffff", italic: true, align: "center" }),
    ]),
  ];
  return templateDeck(th, slides, false);
}
