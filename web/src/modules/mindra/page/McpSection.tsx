// The local MCP server as the user drives it: started with the tools of the open document, its
// address and token to copy into an outside client (with the configuration that client
// needs), and stopped on demand. Nothing of it survives the program: a new start gives a new
// address and a new token.
import { useEffect, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { Copy, Play, Square } from "lucide-react";
import { errorMessage } from "../../../ipc/errors";
import { mcpStatus, startMcp, stopMcp, type McpStatus } from "../../mcp";
import { Button } from "../../../ui/controls";
import { runCommand } from "../../../ui/runCommand";
import type { McpToolDefinition } from "../../../app/mcpBridge";
import { copyText } from "./copyText";

/** The configuration an MCP client takes for this server. */
export function mcpClientSnippet(status: McpStatus): string {
  const server = { type: "http", url: status.url, headers: { Authorization: `Bearer ${status.token}` } };
  return JSON.stringify({ mcpServers: { varelix: server } }, null, 2);
}

function CopyRow({ label, value, testId, multiline = false }: { label: string; value: string; testId: string; multiline?: boolean }) {
  const { t } = useTranslation("mindra");
  const copy = async () => {
    if (await copyText(value)) toast.success(t("mcp.copied", { what: label }));
    else toast.error(t("mcp.copyFailed"));
  };
  return (
    <div className="flex flex-col gap-1">
      <span className="text-sm font-medium">{label}</span>
      <div className="flex items-start gap-2">
        {multiline ? (
          <pre className="min-w-0 flex-1 overflow-x-auto rounded border border-line bg-page p-2 text-xs" data-testid={testId}>
            {value}
          </pre>
        ) : (
          <code className="min-w-0 flex-1 break-all rounded border border-line bg-page px-2 py-1 text-xs" data-testid={testId}>
            {value}
          </code>
        )}
        <Button variant="secondary" aria-label={t("mcp.copy", { what: label })} title={t("mcp.copy", { what: label })} onClick={() => void copy()}>
          <Copy className="h-4 w-4" />
        </Button>
      </div>
    </div>
  );
}

/** `title` names the document the tools are of; `empty` is shown, start disabled, when there are none. */
export function McpSection({ tools, title, empty }: { tools: readonly McpToolDefinition[]; title?: string; empty?: ReactNode }) {
  const { t } = useTranslation("mindra");
  const [status, setStatus] = useState<McpStatus | null | undefined>(undefined);
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    let live = true;
    void runCommand(mcpStatus).then((done) => live && setStatus(done.ok ? done.value : null));
    return () => {
      live = false;
    };
  }, []);

  const start = async () => {
    const done = await runCommand(() => startMcp(tools), { busy: setBusy, failureText: (error) => t("mcp.startFailed", { error: errorMessage(error) }) });
    if (done.ok) setStatus(done.value);
  };
  const stop = async () => {
    const done = await runCommand(stopMcp, { busy: setBusy });
    if (done.ok) setStatus(null);
  };

  return (
    <div className="flex flex-col gap-3" data-testid="mcp-section">
      <p className="text-sm text-muted">{t("mcp.intro")}</p>
      {status ? (
        <>
          <p role="status" className="text-sm font-medium text-accent">
            {t("mcp.running", { count: status.tools })}
          </p>
          <CopyRow label={t("mcp.url")} value={status.url} testId="mcp-url" />
          <CopyRow label={t("mcp.token")} value={status.token} testId="mcp-token" />
          <CopyRow label={t("mcp.snippet")} value={mcpClientSnippet(status)} testId="mcp-snippet" multiline />
          <p className="text-xs text-muted">{t("mcp.consentHint")}</p>
          <div>
            <Button variant="secondary" disabled={busy} onClick={() => void stop()}>
              <Square className="h-4 w-4" />
              {t("mcp.stop")}
            </Button>
          </div>
        </>
      ) : (
        <>
          <p role="status" className="text-sm">
            {status === undefined ? t("mcp.reading") : t("mcp.stopped")}
          </p>
          {tools.length === 0 ? (
            empty
          ) : (
            <p className="text-sm text-muted">
              {t(title === undefined ? "mcp.offered" : "mcp.offeredFor", { count: tools.length, title, names: tools.map((tool) => tool.name).join(", ") })}
            </p>
          )}
          <div>
            <Button disabled={busy || status === undefined || tools.length === 0} onClick={() => void start()}>
              <Play className="h-4 w-4" />
              {t("mcp.start")}
            </Button>
          </div>
        </>
      )}
    </div>
  );
}
