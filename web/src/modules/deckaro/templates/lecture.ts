// "Exposé": ten slides for a class talk, with bracketed outlines to fill in.
import type { DeckDocument, DeckTheme } from "../model/types";
import { footer, illustration, kit, templateDeck } from "./kit";

export const RUCHE: DeckTheme = {
  id: "ruche", name: "Ruche",
  colors: { background: "#fff8e8", text: "#3a2410", muted: "#7a6a55", accent: "#f2a516", accent2: "#3f7a3a", surface: "#fdefc4" },
  fonts: { heading: "merriweather", body: "lato" },
};

const pictogram = (color: string) => `
  <svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
    <polygon points="50,8 92,86 8,86" fill="${color}"/>
    <rect x="46" y="36" width="8" height="28" fill="#ffffff"/>
    <rect x="46" y="70" width="8" height="8" fill="#ffffff"/>
  </svg>`;

export function buildLecture(): DeckDocument {
  const th = RUCHE, c = th.colors;
  const k = kit(th, true);
  const title = (s: string) => k.text(80, 40, 1120, 90, s, { size: 40, color: c.text, display: true, bold: true, vAlign: "bottom" });
  const slides = [
    k.slide(c.surface, "Présentez-vous, puis annoncez le sujet en une phrase.", [
      k.picture(700, 80, 500, 500, illustration(c.accent, c.accent2, c.background), "Ruche et collines dessinées"),
      k.text(80, 180, 600, 240, "Les abeilles\nen danger ?", { size: 60, color: c.text, display: true, bold: true, vAlign: "bottom" }),
      k.text(80, 440, 600, 60, "[Prénom Nom] et [Prénom Nom] — [classe]", { size: 22, color: c.muted }),
      k.tip(80, 560, 380, "Remplacez le sujet et les auteurs"),
    ], true),
    k.slide(c.background, "Posez la question, puis laissez le chiffre faire son effet.", [
      title("La question"),
      k.text(80, 170, 1120, 120, "Pourquoi les colonies d'abeilles disparaissent-elles ?", { size: 32, color: c.text }),
      k.text(80, 320, 1120, 220, "30 %", { size: 150, color: c.accent, display: true, bold: true, align: "center" }),
      k.text(80, 540, 1120, 60, "des colonies perdues chaque hiver en France", { size: 22, color: c.muted, align: "center" }),
    ]),
    k.slide(c.surface, "Annoncez les trois parties : le public saura où il en est.", [
      title("Notre plan"),
      ...["Comment vit une ruche", "Ce qui la menace", "Ce que nous pouvons faire"].flatMap((part, i) => [
        k.shape("hexagon", 120 + i * 360, 220, 140, 120, [c.accent, c.accent2, c.text][i], "contenu", { text: String(i + 1), size: 36, color: "#ffffff", bold: true, align: "center" }),
        k.text(60 + i * 360, 360, 260, 100, part, { size: 20, color: c.text, align: "center", vAlign: "top" }),
      ]),
    ]),
    k.slide(c.background, "Une idée par dessin ; montrez-le du doigt en parlant.", [
      title("1. Comment vit une ruche"),
      ...["La reine pond", "Les ouvrières butinent", "Le miel nourrit l'hiver"].flatMap((s, i) => [
        k.picture(80 + i * 380, 170, 340, 300, illustration([c.accent, c.accent2, c.muted][i], c.surface, c.background), `Dessin : ${s}`),
        k.text(80 + i * 380, 490, 340, 60, s, { size: 20, color: c.text, align: "center" }),
      ]),
    ]),
    k.slide(c.surface, "Quatre dangers, du plus connu au moins connu.", [
      title("2. Ce qui la menace"),
      ...["Pesticides", "Frelon asiatique", "Varroa", "Manque de fleurs"].flatMap((danger, i) => [
        k.shape("roundRect", 80 + i * 285, 180, 255, 360, c.background, "contenu"),
        k.picture(140 + i * 285, 210, 135, 135, pictogram([c.accent, "#c2410c", c.accent2, c.muted][i]), `Pictogramme de danger : ${danger}`),
        k.text(90 + i * 285, 380, 235, 120, danger, { size: 20, color: c.text, bold: true, align: "center" }),
      ]),
    ]),
    k.slide(c.background, "Ce graphique est un vrai graphique : double-cliquez pour modifier ses données ou liez-le à une feuille du tableur. Dites comment l'enquête a été faite.", [
      title("Notre enquête"),
      k.chart("pie", 80, 150, 620, 480, [["", "Élèves"], ["Ont déjà vu une ruche", "12"], ["Jamais", "17"], ["Ne savent pas", "3"]]),
      k.text(740, 180, 460, 300, "Méthode : questionnaire distribué à 32 élèves de la classe, le [date].", { size: 20, color: c.text, vAlign: "top" }),
      k.tip(740, 560, 420, "Double-cliquez sur le graphique pour vos données"),
    ]),
    k.slide(c.surface, "Parcourez la frise de gauche à droite, une étape à la fois.", [
      title("Une année de ruche"),
      k.shape("rect", 80, 380, 1120, 4, c.muted),
      ...["Hiver", "Printemps", "Essaimage", "Été", "Automne"].flatMap((stage, i) => [
        k.shape("ellipse", 150 + i * 230, 360, 44, 44, i % 2 ? c.accent2 : c.accent),
        k.text(80 + i * 230, 420, 190, 80, stage, { size: 18, color: c.text, align: "center", vAlign: "top" }),
      ]),
    ]),
    k.slide(c.background, "Terminez la partie sur une action que la classe peut mener.", [
      title("3. Ce que nous pouvons faire"),
      k.table(80, 160, 760, 360, [["Quoi", "Où", "Quand"], ["Semer des fleurs", "Cour de l'école", "Avril"], ["Installer un hôtel à insectes", "Jardin", "Mai"], ["Signaler les frelons", "Mairie", "Toute l'année"]], [3, 2, 2]),
      k.shape("roundRect", 880, 180, 320, 320, c.accent2, "contenu", { text: "Notre projet :\nun carré de fleurs mellifères", size: 20, color: "#ffffff", bold: true, align: "center" }),
    ]),
    k.slide(c.surface, "Trois idées à retenir : demandez au public de les répéter.", [
      title("À retenir"),
      k.text(80, 180, 1120, 380, "Les abeilles pollinisent un tiers de ce que nous mangeons.\nLeurs menaces sont connues.\nChacun peut agir à son échelle.", { size: 28, color: c.text, vAlign: "top" }),
    ]),
    k.slide(c.text, "Citez vos sources, puis invitez les questions. Entreprise, personnes et chiffres fictifs : remplacez-les par les vôtres.", [
      k.text(80, 60, 1120, 80, "Sources et questions", { size: 40, color: c.background, display: true, bold: true }),
      k.text(80, 170, 1120, 300, "[Nom du site], « [Titre de la page] », consulté le [date]\n[Auteur], [Titre du livre], [éditeur], [année]", { size: 20, color: c.surface, vAlign: "top" }),
      k.text(80, 500, 1120, 80, "Vos questions ?", { size: 36, color: c.accent, bold: true }),
      k.text(80, 620, 1120, 40, "Entreprise, personnes et chiffres fictifs : remplacez-les par les vôtres.", { size: 12, color: c.surface, italic: true }),
    ], true),
  ];
  return templateDeck(th, slides, true, footer(th, "Exposé", "[classe]"));
}
