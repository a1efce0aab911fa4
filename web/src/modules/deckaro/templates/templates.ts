// The built-in deck templates, in the order the gallery lists them. Each builds a fresh
// document, with new ids, every time it is chosen.
import type { DeckDocument } from "../model/types";
import { buildAnnualReview } from "./annualReview";
import { buildLecture } from "./lecture";
import { buildPitch } from "./pitch";
import { buildReview } from "./review";

export interface DeckTemplate {
  readonly id: string;
  readonly title: string;
  readonly description: string;
  build(): DeckDocument;
}

export const DECK_TEMPLATES: readonly DeckTemplate[] = [
  { id: "pitch", title: "Pitch de projet", description: "Dix diapositives composées pour convaincre : problème, solution, chiffres, marché, graphique, comparatif, feuille de route, équipe, demande.", build: buildPitch },
  { id: "annual-review", title: "Bilan annuel illustré", description: "Sept diapositives composées : couverture illustrée, chiffres clés, graphique, frise, tableau, citation. À reprendre à votre compte.", build: buildAnnualReview },
  { id: "review", title: "Bilan de période", description: "Huit diapositives de tableau de bord : chiffres géants, météo des objectifs en feux tricolores, graphique annoté, retour d'expérience, décisions à prendre.", build: buildReview },
  { id: "lecture", title: "Exposé", description: "Dix diapositives pour un exposé de classe : couverture dessinée, question, plan en étiquettes numérotées, enquête en graphique, frise, à retenir, sources.", build: buildLecture },
];
