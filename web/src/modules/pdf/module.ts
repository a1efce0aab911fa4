// The PDF tools as the shell knows them: the page, a blank page or a file as targets, and the
// open document, which lives only in memory until it is saved.
import { FileType } from "lucide-react";
import type { ModuleDeclaration } from "../../app/moduleContract";
import { openIntent } from "../../app/routes";
import { openPdf } from "./openDocument";

export const pdf: ModuleDeclaration = {
  route: "pdf",
  nav: { labelKey: "routes.pdf", icon: FileType, name: { fr: "Outils PDF", en: "PDF tools" }, keywords: ["pdf"] },
  page: {
    load: () => import("./PdfPage"),
    intents: ["new", "open"],
    extensions: ["pdf"],
    artefact: "pdf_file",
    unsaved: () => {
      const open = openPdf();
      return open?.unsaved ? open.name : null;
    },
    create: { label: { fr: "Nouveau PDF (page blanche)", en: "New PDF (blank page)" }, keywords: ["créer", "pdf"] },
  },
  // A PDF anchored by its path opens again from the disk; one never saved has no path to open.
  sources: { sourceTypes: ["pdf_file"], targetOf: (_type, path) => (path.startsWith("/") ? openIntent(path) : "") },
};
