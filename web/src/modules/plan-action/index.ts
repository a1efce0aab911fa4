// What other modules use of the action plans: the buttons and dialog that link one of their
// artefacts to an action, and the count badge.
export { ArtefactLinks } from "./ArtefactLinks";
export { LinkToActionDialog, type ActionLinkSource } from "./LinkToActionDialog";
export { CountBadge } from "./CountBadge";
