// The exchanges that left the computer, newest first: which service, which model, what kind
// of task, how much was sent and received, how long it took, and why it failed. The log
// holds no content; clearing it removes every row for good, so it asks once more.
import { useCallback, useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { RefreshCw, Trash2 } from "lucide-react";
import { Button } from "../../../ui/controls";
import { runCommand } from "../../../ui/runCommand";
import { answeredMcpFailures } from "../../../app/mcpBridge";
import { clearAuditLog, listAuditLog, type AuditLogRow } from "../api";
import { outsideFailures } from "./outsideFailures";

/** The error classes the back end writes; any other is shown as it is. */
const ERROR_KINDS = new Set(["invalid_input", "api_key_missing", "auth", "rate_limit", "server", "network", "refusal", "too_large", "bad_response", "cloud_error", "internal", "refused", "timeout"]);
const TASK_TYPES = new Set(["summarize", "rewrite", "translate", "free", "chat"]);

export function AuditLog({ refreshKey }: { refreshKey: number }) {
  const { t, i18n } = useTranslation("mindra");
  const [rows, setRows] = useState<readonly AuditLogRow[] | null>(null);
  const [confirming, setConfirming] = useState(false);
  const [busy, setBusy] = useState(false);

  const load = useCallback(async () => {
    const done = await runCommand(() => listAuditLog(200), { busy: setBusy });
    if (done.ok) setRows(done.value);
  }, []);

  useEffect(() => {
    void load();
  }, [load, refreshKey]);

  const clear = async () => {
    setConfirming(false);
    const done = await runCommand(clearAuditLog, { busy: setBusy });
    if (done.ok) {
      toast.success(t("audit.cleared", { count: done.value }));
      setRows([]);
    }
  };

  const when = new Intl.DateTimeFormat(i18n.language, { dateStyle: "short", timeStyle: "medium" });
  const number = (value: number | null) => (value === null ? "—" : value.toLocaleString(i18n.language));
  const taskLabel = (task: string) => (TASK_TYPES.has(task) ? t(`audit.tasks.${task}`) : task);
  const answered = rows ? outsideFailures(rows, answeredMcpFailures()) : new Map();
  const outcome = (row: AuditLogRow) => {
    if (row.outcome === "ok") return t("audit.ok");
    // An outside call's failure is the user's refusal only when the page asked and was declined.
    if (row.provider === "mcp" && row.error_kind === "refused") {
      const failure = answered.get(row.id);
      if (!failure) return t("audit.outsideFailedUnknown");
      return failure.refusedByUser ? t("audit.errors.refused") : t("audit.outsideFailed", { text: failure.text });
    }
    return row.error_kind && ERROR_KINDS.has(row.error_kind) ? t(`audit.errors.${row.error_kind}`) : t("audit.failed", { kind: row.error_kind ?? "?" });
  };

  return (
    <div className="flex flex-col gap-3" data-testid="mindra-audit">
      <p className="text-sm text-muted">{t("audit.intro")}</p>
      <div className="flex flex-wrap gap-2">
        <Button variant="secondary" disabled={busy} onClick={() => void load()}>
          <RefreshCw className="h-4 w-4" />
          {t("audit.refresh")}
        </Button>
        {confirming ? (
          <>
            <Button variant="danger" disabled={busy} onClick={() => void clear()}>
              {t("audit.confirmClear")}
            </Button>
            <Button variant="ghost" onClick={() => setConfirming(false)}>
              {t("audit.keep")}
            </Button>
          </>
        ) : (
          <Button variant="secondary" disabled={busy || !rows || rows.length === 0} onClick={() => setConfirming(true)}>
            <Trash2 className="h-4 w-4" />
            {t("audit.clear")}
          </Button>
        )}
      </div>
      {rows === null ? null : rows.length === 0 ? (
        <p role="status" className="text-sm">
          {t("audit.empty")}
        </p>
      ) : (
        <div className="overflow-x-auto">
          <table className="w-full text-left text-xs">
            <thead className="text-muted">
              <tr>
                <th className="p-1">{t("audit.columns.when")}</th>
                <th className="p-1">{t("audit.columns.provider")}</th>
                <th className="p-1">{t("audit.columns.model")}</th>
                <th className="p-1">{t("audit.columns.task")}</th>
                <th className="p-1">{t("audit.columns.outcome")}</th>
                <th className="p-1 text-right">{t("audit.columns.sent")}</th>
                <th className="p-1 text-right">{t("audit.columns.received")}</th>
                <th className="p-1 text-right">{t("audit.columns.tokens")}</th>
                <th className="p-1 text-right">{t("audit.columns.duration")}</th>
              </tr>
            </thead>
            <tbody>
              {rows.map((row) => (
                <tr key={row.id} className="border-t border-line" data-testid="audit-row">
                  <td className="p-1 whitespace-nowrap">{when.format(row.created_at)}</td>
                  <td className="p-1">{row.provider === "mcp" ? t("audit.outside") : t(`cloud.providers.${row.provider}`, { defaultValue: row.provider })}</td>
                  <td className="p-1">{row.model}</td>
                  <td className="p-1">{taskLabel(row.task_type)}</td>
                  <td className={`p-1 ${row.outcome === "ok" ? "" : "text-danger"}`}>
                    {outcome(row)}
                  </td>
                  <td className="p-1 text-right">{number(row.request_bytes)}</td>
                  <td className="p-1 text-right">{number(row.response_bytes)}</td>
                  <td className="p-1 text-right">{row.tokens_in === null && row.tokens_out === null ? "—" : `${number(row.tokens_in)} / ${number(row.tokens_out)}`}</td>
                  <td className="p-1 text-right">{t("audit.ms", { value: number(row.duration_ms) })}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
    </div>
  );
}
