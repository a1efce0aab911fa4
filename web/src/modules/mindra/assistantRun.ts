// One request of a page's assistant: the tool loop over the page's tools, through the model
// chosen in the assistant settings, with the document noted as the request starts.
import type { AssistantAnswer, AssistantRequest } from "./AssistantPanel";
import { chat, type ToolDef } from "./api";
import { runToolLoop, type ToolResult } from "./toolLoop";

export interface PageAssistant<P, D> {
  readonly tools: readonly ToolDef[];
  readonly taskType: string;
  /** The open document as it is now. */
  document(): D;
  system(): string;
  /** Runs one tool; `proposals` are this request's earlier ones. */
  execute(name: string, input: unknown, proposals: readonly P[]): ToolResult<P> | Promise<ToolResult<P>>;
}

export function assistantRun<P, D>(page: PageAssistant<P, D>) {
  return async ({ history, userText, signal, guard, onProgress }: AssistantRequest<P>): Promise<AssistantAnswer<P, D>> => {
    const base = page.document();
    const collected: P[] = [];
    const outcome = await runToolLoop<P>({
      history,
      userText,
      system: page.system(),
      tools: page.tools,
      taskType: page.taskType,
      callModel: chat,
      signal,
      guard,
      onProgress,
      execute: async (name, input) => {
        const result = await page.execute(name, input, collected);
        if (result.proposed !== undefined) collected.push(result.proposed);
        return result;
      },
    });
    return { outcome, base };
  };
}
