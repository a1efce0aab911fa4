// What other modules use of the action plans: the buttons and dialog that link one of their
// artefacts to an action, the count badge, the source chip, the capture dialog's event, and
// the actions themselves.
export { ArtefactLinks } from "./ArtefactLinks";
export { LinkToActionDialog, type ActionLinkSource } from "./LinkToActionDialog";
export { CountBadge } from "./CountBadge";
export { SourceChip } from "./SourceChip";
export { ACTION_CAPTURE_EVENT } from "./ActionCaptureDialog";
export { ACTIONS_CHANGED, askForInbox } from "./useActionList";
export { countBySourcePaths, createAction, getStats, listActions, listSourcesForActions, updateAction, type Action, type ActionSource } from "./api";
