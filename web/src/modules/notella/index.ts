// What other modules use of the notes: the notes bridged to one of their artefacts, the
// dialog linking one to a note, and creating a note.
export { LinkToNotellaDialog } from "./LinkToNotellaDialog";
export { createNote, type ArtefactKind } from "./api";
export { LinkedNotes } from "./LinkedNotes";
