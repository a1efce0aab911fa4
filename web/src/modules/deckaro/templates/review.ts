// "Bilan de période": eight dashboard slides with traffic lights, annotated chart, decisions.
import type { DeckDocument, DeckTheme } from "../model/types";
import { footer, kit, templateDeck } from "./kit";

export const TABLEAU_DE_BORD: DeckTheme = {
  id: "tableau-de-bord", name: "Tableau de bord",
  colors: { background: "#f4f5f1", text: "#151a21", muted: "#626b77", accent: "#151a21", accent2: "#4d6b00", surface: "#e7e9e3" },
  fonts: { heading: "manrope", body: "inter" },
};

const LIGHTS = { vert: "#1f9d55", orange: "#e59a0b", rouge: "#e5484d" };

export function buildReview(): DeckDocument {
  const th = TABLEAU_DE_BORD, c = th.colors;
  const k = kit(th, true);
  const title = (s: string) => k.text(80, 40, 1120, 90, s, { size: 40, color: c.text, display: true, bold: true, vAlign: "bottom" });
  const slides = [
    k.slide(c.text, "Annoncez la période et ce que la salle devra décider à la fin.", [
      k.text(80, 160, 1120, 260, "T3 2025", { size: 140, color: "#ffffff", display: true, bold: true }),
      k.text(80, 440, 1120, 60, "Revue de période — équipe Opérations", { size: 26, color: c.surface }),
      k.tip(80, 560, 380, "Remplacez la période et l'équipe"),
    ], true),
    k.slide(c.background, "Du meilleur au plus inquiétant : finissez sur ce qui demande de l'attention.", [
      title("Trois chiffres"),
      ...[["98 %", "livraisons à l'heure", LIGHTS.vert], ["4,2 j", "délai moyen", LIGHTS.orange], ["7", "incidents graves", LIGHTS.rouge]].flatMap(([v, l, color], i) => [
        k.text(80 + i * 380, 220, 340, 180, v, { size: 96, color, display: true, bold: true, align: "center" }),
        k.text(80 + i * 380, 410, 340, 60, l, { size: 20, color: c.muted, align: "center", vAlign: "top" }),
      ]),
    ]),
    k.slide(c.background, "Lisez seulement les objectifs en orange et en rouge.", [
      title("Météo des objectifs"),
      ...[["Satisfaction client", "8,4 / 10", "vert"], ["Délai de réponse", "26 h", "orange"], ["Coût par commande", "11,20 €", "vert"], ["Taux de retour", "6 %", "rouge"], ["Formation", "72 %", "orange"]].flatMap(([goal, value, light], i) => [
        k.shape("ellipse", 100, 170 + i * 90, 40, 40, LIGHTS[light as keyof typeof LIGHTS], "contenu"),
        k.text(170, 160 + i * 90, 600, 60, goal, { size: 22, color: c.text }),
        k.text(800, 160 + i * 90, 300, 60, value, { size: 22, color: c.text, bold: true, align: "right" }),
      ]),
    ]),
    k.slide(c.background, "Ce graphique est un vrai graphique : double-cliquez pour modifier ses données ou liez-le à une feuille du tableur.", [
      title("Commandes par semaine"),
      k.chart("line", 80, 150, 820, 490, [["", "Commandes"], ["S27", "410"], ["S28", "430"], ["S29", "390"], ["S30", "520"], ["S31", "560"], ["S32", "470"]]),
      k.shape("callout", 360, 160, 220, 90, c.accent2, "contenu", { text: "Promotion d'été", size: 14, color: "#ffffff", bold: true, align: "center" }),
      k.shape("callout", 640, 380, 220, 90, LIGHTS.rouge, "contenu", { text: "Panne d'entrepôt", size: 14, color: "#ffffff", bold: true, align: "center" }),
      k.shape("roundRect", 940, 240, 260, 200, c.surface, "contenu", { text: "+15 %\nsur la période", size: 24, color: c.text, bold: true, align: "center" }),
      k.tip(80, 650, 420, "Double-cliquez sur le graphique pour vos données"),
    ]),
    k.slide(c.surface, "Deux colonnes, trois points chacune. Pas de coupable, des causes.", [
      title("Retour d'expérience"),
      k.text(80, 160, 540, 50, "CE QUI A MARCHÉ", { size: 20, color: LIGHTS.vert, bold: true }),
      k.text(80, 220, 540, 380, "Le tri du matin\nLes créneaux de livraison\nLe suivi partagé", { size: 22, color: c.text, vAlign: "top" }),
      k.text(660, 160, 540, 50, "CE QUI A COINCÉ", { size: 20, color: LIGHTS.rouge, bold: true }),
      k.text(660, 220, 540, 380, "Les retours non étiquetés\nLa panne du 3 août\nLes congés mal répartis", { size: 22, color: c.text, vAlign: "top" }),
    ]),
    k.slide(c.background, "Ce tableau se lit après la réunion : ne le commentez pas en séance.", [
      title("Détail"),
      k.table(80, 160, 1120, 440, [["Site", "Commandes", "Retards", "Retours"], ["Lyon", "1 240", "12", "4 %"], ["Nantes", "980", "31", "7 %"], ["Lille", "1 110", "9", "5 %"], ["Bordeaux", "860", "22", "8 %"]], [3, 2, 2, 2]),
    ]),
    k.slide(c.background, "Une recommandation par décision : la salle doit pouvoir dire oui ou non.", [
      title("Décisions à prendre"),
      ...[["Étiquetage des retours", "Recommandé : oui"], ["Second entrepôt", "Recommandé : étudier"], ["Planning des congés", "Recommandé : oui"]].map(([what, advice], i) =>
        k.shape("roundRect", 80 + i * 380, 200, 340, 320, [c.accent2, c.text, c.muted][i], "contenu", { text: `${what}\n\n${advice}`, size: 20, color: "#ffffff", bold: true, align: "center" }),
      ),
    ]),
    k.slide(c.text, "Fixez la date et ce qui sera mesuré. Entreprise, personnes et chiffres fictifs : remplacez-les par les vôtres.", [
      k.text(80, 160, 1120, 160, "Prochaine revue : 12 décembre", { size: 56, color: "#ffffff", display: true, bold: true }),
      k.text(80, 340, 1120, 120, "Nous mesurerons le taux de retour et le délai de réponse.", { size: 24, color: c.surface }),
      k.text(80, 620, 1120, 40, "Entreprise, personnes et chiffres fictifs : remplacez-les par les vôtres.", { size: 12, color: c.surface, italic: true }),
    ], true),
  ];
  return templateDeck(th, slides, true, footer(th, "Opérations", "Revue T3"));
}
