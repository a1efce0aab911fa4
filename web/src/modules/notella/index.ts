// What other modules use of the notes: the dialog linking one of their artefacts to a note,
// and creating a note.
export { LinkToNotellaDialog } from "./LinkToNotellaDialog";
export { createNote, type ArtefactKind } from "./api";
