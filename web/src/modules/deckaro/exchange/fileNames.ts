// Names suggested in the save dialog of an export.
const FORBIDDEN_RUNS = /[\\/:*?"<>|]+/g;
const FORBIDDEN = /[\\/:*?"<>|]/g;

/** The deck name with each run of characters file systems refuse made one space. */
export const deckFileName = (name: string, extension: string) => `${name.replace(FORBIDDEN_RUNS, " ").trim() || "presentation"}.${extension}`;

/** The document title without those characters, white space runs made one space. */
export const documentFileName = (title: string, extension: string) => `${title.replace(FORBIDDEN, "").replace(/\s+/g, " ").trim() || "document"}.${extension}`;
