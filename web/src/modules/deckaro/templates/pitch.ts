// "Pitch de projet": ten composed slides to convince.
import type { DeckDocument, DeckTheme } from "../model/types";
import { footer, illustration, kit, portrait, templateDeck } from "./kit";

export const LISIERE: DeckTheme = {
  id: "lisiere", name: "Lisière",
  colors: { background: "#f4efe6", text: "#13201c", muted: "#66706b", accent: "#ff5a36", accent2: "#2f6b55", surface: "#ebe3d4" },
  fonts: { heading: "bebas", body: "dmsans" },
};

export function buildPitch(): DeckDocument {
  const th = LISIERE, c = th.colors;
  const k = kit(th, true);
  const title = (s: string, color: string = c.text) => k.text(80, 50, 1120, 90, s, { size: 54, color, display: true, vAlign: "bottom" });
  const figure = (x: number, value: string, label: string, color: string) => [
    k.text(x, 240, 340, 150, value, { size: 96, color, display: true, align: "center" }),
    k.text(x, 400, 340, 80, label, { size: 18, color: c.text, align: "center", vAlign: "top" }),
  ];
  const slides = [
    k.slide(c.text, "Une phrase, un chiffre, un montant. Laissez la promesse respirer avant de parler.", [
      k.picture(760, 0, 520, 720, illustration(c.accent, c.accent2, c.surface), "Collines stylisées sous un soleil orange"),
      k.text(80, 180, 660, 220, "VERGERS\nPARTAGÉS", { size: 110, color: c.background, display: true, vAlign: "bottom" }),
      k.text(80, 420, 640, 60, "Des fruits du coin, cueillis par ceux qui les mangent.", { size: 24, color: c.background }),
      k.text(80, 520, 640, 50, "Nous levons 600 000 €", { size: 22, color: c.accent, bold: true }),
      k.tip(80, 620, 420, "Remplacez le nom du projet, la promesse et le montant"),
    ], true),
    k.slide(c.background, "Un seul chiffre, énorme. Puis les trois conséquences, dans l'ordre où elles touchent le public.", [
      title("Le problème"),
      k.text(80, 170, 520, 300, "30 %", { size: 180, color: c.accent, display: true }),
      k.text(640, 190, 560, 300, "1. Des fruits jetés faute de bras\n2. Des vergers abandonnés\n3. Des prix qui montent", { size: 26, color: c.text, vAlign: "top" }),
      k.shape("rect", 80, 150, 120, 6, c.accent),
    ]),
    k.slide(c.surface, "Racontez les trois étapes comme une histoire : qui, quoi, et ce que cela change.", [
      title("La solution"),
      ...["Réserver", "Cueillir", "Partager"].flatMap((step, i) => [
        k.shape("ellipse", 80, 190 + i * 150, 90, 90, c.accent2, "contenu", { text: String(i + 1), size: 28, color: "#ffffff", bold: true, align: "center" }),
        k.text(190, 190 + i * 150, 480, 90, step, { size: 30, color: c.text, bold: true }),
      ]),
      k.picture(760, 170, 440, 440, illustration(c.accent2, c.accent, c.background), "Paysage de vergers"),
    ]),
    k.slide(c.background, "Trois chiffres, pas davantage. Dites-les à voix haute, dans cet ordre, puis taisez-vous un instant.", [
      title("Traction"),
      ...figure(60, "1 200", "familles inscrites", c.accent),
      ...figure(470, "38", "vergers partenaires", c.accent2),
      ...figure(880, "94 %", "réinscrits l'an suivant", c.text),
    ]),
    k.slide(c.surface, "Partez du plus grand cercle et resserrez : le marché visé doit paraître atteignable.", [
      title("Le marché"),
      k.shape("ellipse", 140, 160, 500, 500, c.accent2, "contenu", { text: "Total\n4 Md€", size: 20, color: "#ffffff", bold: true, align: "center" }),
      k.shape("ellipse", 240, 330, 300, 300, c.accent, "contenu", { text: "Accessible\n600 M€", size: 18, color: "#ffffff", bold: true, align: "center" }),
      k.shape("ellipse", 320, 500, 140, 140, c.text, "contenu", { text: "Cible\n45 M€", size: 14, color: "#ffffff", bold: true, align: "center" }),
      k.text(720, 260, 480, 200, "Les foyers urbains à moins de 40 km d'un verger partenaire.", { size: 24, color: c.text }),
    ]),
    k.slide(c.background, "Ce graphique est un vrai graphique : double-cliquez pour modifier ses données ou liez-le à une feuille du tableur.", [
      title("Croissance"),
      k.chart("area", 80, 170, 760, 460, [["", "Familles"], ["T1", "180"], ["T2", "420"], ["T3", "760"], ["T4", "1200"]]),
      k.shape("roundRect", 880, 200, 320, 180, c.accent, "contenu", { text: "×6,7\nen un an", size: 26, color: "#ffffff", bold: true, align: "center" }),
      k.shape("roundRect", 880, 420, 320, 180, c.accent2, "contenu", { text: "0 €\nde publicité", size: 26, color: "#ffffff", bold: true, align: "center" }),
      k.tip(80, 640, 460, "Double-cliquez sur le graphique pour vos données"),
    ]),
    k.slide(c.surface, "Soyez honnêtes sur les concurrents : le public les connaît.", [
      title("Comparatif"),
      k.table(80, 180, 1120, 380, [["Critère", "Vergers partagés", "Supermarché", "Marché local"], ["Fraîcheur", "Cueilli le jour", "5 jours", "2 jours"], ["Prix au kilo", "2,40 €", "3,10 €", "3,60 €"], ["Lien au producteur", "Direct", "Aucun", "Direct"], ["Disponibilité", "Saison", "Toute l'année", "Le samedi"]], [3, 2, 2, 2]),
      k.frame(356, 170, 284, 400, { color: c.accent, width: 4, dash: "solid" }),
    ]),
    k.slide(c.background, "Quatre dates, quatre promesses tenues ou à tenir.", [
      title("Feuille de route"),
      k.shape("rect", 80, 380, 1120, 4, c.muted),
      ...["Printemps 2025", "Été 2025", "Automne 2025", "2026"].flatMap((when, i) => [
        k.shape("ellipse", 150 + i * 280, 360, 44, 44, i === 0 ? c.accent : c.accent2),
        k.text(80 + i * 280, 420, 240, 120, `${when}\n${["Lancement", "10 villes", "Application", "Export"][i]}`, { size: 20, color: c.text, align: "center", vAlign: "top" }),
      ]),
    ]),
    k.slide(c.surface, "Une ligne de preuve par personne : ce qu'elle a déjà fait, pas ce qu'elle sait faire.", [
      title("L'équipe"),
      ...[["Léa Marchand", "Fondatrice", "10 ans de logistique agricole"], ["Tom Rivière", "Technique", "A bâti deux applications de réservation"], ["Inès Dupré", "Partenariats", "38 vergers signés"], ["Karim Boulanger", "Finances", "Ancien analyste en coopérative"]].flatMap(([name, role, proof], i) => [
        k.picture(80 + i * 285, 170, 240, 240, portrait(["#f1c27d", "#8d5524", "#e0ac69", "#c68642"][i], c.text, [c.accent, c.accent2, c.muted, c.text][i]), `Portrait dessiné de ${name}`),
        k.text(80 + i * 285, 420, 240, 150, `${name}\n${role}\n${proof}`, { size: 16, color: c.text, align: "center", vAlign: "top" }),
      ]),
    ]),
    k.slide(c.text, "Terminez par la demande et la prochaine étape. Entreprise, personnes et chiffres fictifs : remplacez-les par les vôtres.", [
      k.text(80, 60, 1120, 120, "600 000 €", { size: 110, color: c.accent, display: true }),
      ...[["Équipe", 40], ["Vergers", 30], ["Application", 20], ["Réserve", 10]].flatMap(([label, share], i) => [
        k.shape("rect", 80, 220 + i * 70, (Number(share) / 100) * 1120, 44, [c.accent, c.accent2, c.surface, c.muted][i]),
        k.text(90, 220 + i * 70, 400, 44, `${label} ${share} %`, { size: 18, color: i === 2 ? c.text : "#ffffff", bold: true }),
      ]),
      k.text(80, 530, 1120, 60, "Prochaine étape : une visite de verger avant le 30 juin.", { size: 24, color: c.background }),
      k.text(80, 620, 1120, 40, "Entreprise, personnes et chiffres fictifs : remplacez-les par les vôtres.", { size: 12, color: c.muted, italic: true }),
    ], true),
  ];
  return templateDeck(th, slides, true, footer(th, "Vergers", "Pitch 2025"));
}
