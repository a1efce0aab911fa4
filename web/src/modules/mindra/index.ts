// What other modules use of the assistant: its panel and its run of a request with tools, the
// Markdown it answers read as a document, and the writing task button of the editor.
export { AssistantPanel } from "./AssistantPanel";
export { assistantRun } from "./assistantRun";
export type { ToolDef } from "./api";
export { markdownToDoc, type MdMark, type MdNode } from "./markdownToDoc";
export type { ToolResult, ToolTrace } from "./toolLoop";
export { WritingTaskButton } from "./writing/WritingTaskDialog";
