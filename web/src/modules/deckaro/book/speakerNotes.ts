// The speaker-notes text of the document view: one block per slide, notes or not, so that
// the numbering matches the slides.
import { runsText, type DocumentSection } from "./documentNodes";
import { slideOverlay, type DocumentOverlay } from "../overlays/model";

const RULE = "=".repeat(60);

export function slidesToNotes(sections: readonly DocumentSection[], overlays: DocumentOverlay, title: string): string {
  const lines = [`# Notes orateur — ${title}`, "", "Export Deckaro. Une section par slide ; les slides sans notes sont quand meme listees pour preserver la numerotation.", ""];
  sections.forEach((section, i) => {
    const slideTitle = runsText(section.title).trim() !== "" ? runsText(section.title) : "(sans titre)";
    const notes = slideOverlay(overlays, i).notes ?? "";
    lines.push(RULE, `Slide ${i + 1} : ${slideTitle}`, RULE, "", notes.trim() !== "" ? notes : "(aucune note)", "");
  });
  return lines.join("\n");
}
