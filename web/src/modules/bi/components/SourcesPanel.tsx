// The dashboard's sources: each with its kind, its file, its row count and columns with their
// types (or why it could not be read), a preview of its first rows, and its tools; files are
// added through the open dialog, tables typed or pasted.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { ChevronDown, ChevronRight, FileSpreadsheet, FolderOpen, Pencil, RefreshCw, Search, Table2, Trash2 } from "lucide-react";
import { chooseFile } from "../../../ipc/dialog";
import { Button } from "../../../ui/controls";
import { runCommand } from "../../../ui/runCommand";
import type { BiSource } from "../api";
import { fileName } from "../model/sourceNames";
import { typedName } from "../model/sqlTokens";
import { addFileSource, describe, dropSource, openEditor, putInlineSource, type Description } from "../store";
import { FailureNotice } from "./FailureNotice";
import { InlineTableDialog } from "./InlineTableDialog";
import { ResultTable } from "./ResultTable";

type InlineSource = Extract<BiSource, { kind: "inline" }>;

/** Asks for a data file and adds it (or points `replacing` at it). */
export async function chooseDataFile(t: (key: string) => string, replacing?: string): Promise<void> {
  const outcome = await runCommand(() =>
    chooseFile([
      { name: t("sources.filterAll"), extensions: ["csv", "tsv", "txt", "parquet"] },
      { name: "CSV", extensions: ["csv"] },
      { name: "TSV", extensions: ["tsv"] },
      { name: t("sources.filterText"), extensions: ["txt"] },
      { name: "Parquet", extensions: ["parquet"] },
    ]),
  );
  if (outcome.ok && outcome.value !== null) await addFileSource(outcome.value, replacing);
}

function SourceItem({ source, description, onEdit }: { source: BiSource; description: Description | undefined; onEdit(): void }) {
  const { t, i18n } = useTranslation("bi");
  const [expanded, setExpanded] = useState(false);
  const [preview, setPreview] = useState(false);
  const ready = description?.status === "ready" ? description.description : null;
  const count = (n: number) => new Intl.NumberFormat(i18n.language === "en" ? "en-US" : "fr-FR").format(n);
  const Icon = source.kind === "inline" ? Table2 : FileSpreadsheet;
  return (
    <li data-testid="bi-source" data-source={source.name} className="flex flex-col gap-1 rounded-md border border-line bg-panel p-2">
      <div className="flex items-center gap-1">
        <button type="button" className="text-muted" aria-expanded={expanded} aria-label={t(expanded ? "sources.collapse" : "sources.expand", { name: source.name })} onClick={() => setExpanded(!expanded)}>
          {expanded ? <ChevronDown className="h-4 w-4" /> : <ChevronRight className="h-4 w-4" />}
        </button>
        <Icon className="h-4 w-4 shrink-0 text-muted" />
        <span className="min-w-0 flex-1 truncate font-mono text-sm font-semibold" title={source.name}>{source.name}</span>
        <span className="rounded bg-page px-1 text-xs text-muted">{t(`sources.kind.${source.kind}`)}</span>
      </div>
      {source.kind !== "inline" && <p className="truncate text-xs text-muted" title={source.path}>{fileName(source.path)}</p>}
      {description?.status === "loading" && <p className="animate-pulse text-xs text-muted">{t("sources.describing")}</p>}
      {ready && <p className="text-xs text-muted" data-testid="bi-source-rows">{`${t("sources.rowCount", { count: ready.row_count, rows: count(ready.row_count) })}, ${t("sources.columnCount", { count: ready.columns.length })}`}</p>}
      {description?.status === "failed" && <FailureNotice error={description.error} compact />}
      {expanded && ready && (
        <ul className="flex flex-col text-xs" aria-label={t("sources.columns", { name: source.name })}>
          {ready.columns.map((column) => (
            <li key={column.name} className="flex justify-between gap-2">
              <span className="truncate font-mono">{column.name}</span>
              <span className="shrink-0 text-muted">{column.data_type}</span>
            </li>
          ))}
        </ul>
      )}
      {preview && ready && <ResultTable columns={ready.columns} rows={ready.preview_rows} height={180} testId="bi-source-preview" />}
      <div className="flex flex-wrap gap-1">
        <button type="button" className="rounded p-1 text-muted hover:bg-page hover:text-ink" title={t("sources.query")} aria-label={t("sources.queryNamed", { name: source.name })} onClick={() => openEditor(null, `SELECT *\nFROM ${typedName(source.name)}\nLIMIT 100`)}>
          <Search className="h-3.5 w-3.5" />
        </button>
        {ready && (
          <button type="button" className="rounded px-1 text-xs text-muted hover:bg-page hover:text-ink" aria-pressed={preview} onClick={() => setPreview(!preview)}>
            {t(preview ? "sources.hidePreview" : "sources.preview")}
          </button>
        )}
        <button type="button" className="rounded p-1 text-muted hover:bg-page hover:text-ink" title={t("sources.describe")} aria-label={t("sources.describe")} onClick={() => void describe(source)}>
          <RefreshCw className="h-3.5 w-3.5" />
        </button>
        {source.kind === "inline" ? (
          <button type="button" className="rounded p-1 text-muted hover:bg-page hover:text-ink" title={t("sources.edit")} aria-label={t("sources.edit")} onClick={onEdit}>
            <Pencil className="h-3.5 w-3.5" />
          </button>
        ) : (
          <button type="button" className="rounded p-1 text-muted hover:bg-page hover:text-ink" title={t("sources.chooseAgain")} aria-label={t("sources.chooseAgain")} onClick={() => void chooseDataFile(t, source.name)}>
            <FolderOpen className="h-3.5 w-3.5" />
          </button>
        )}
        <button type="button" className="rounded p-1 text-muted hover:bg-page hover:text-danger" title={t("sources.remove")} aria-label={t("sources.removeNamed", { name: source.name })} onClick={() => dropSource(source.name)}>
          <Trash2 className="h-3.5 w-3.5" />
        </button>
      </div>
    </li>
  );
}

export function SourcesPanel({ sources, descriptions }: { sources: readonly BiSource[]; descriptions: Readonly<Record<string, Description>> }) {
  const { t } = useTranslation("bi");
  const [inline, setInline] = useState<{ editing: InlineSource | null } | null>(null);
  return (
    <aside aria-label={t("sources.title")} data-testid="bi-sources" className="flex w-72 shrink-0 flex-col gap-2 overflow-auto border-r border-line p-3">
      <h2 className="font-semibold">{t("sources.title")}</h2>
      <div className="flex flex-wrap gap-1">
        <Button variant="secondary" className="px-2 py-1" onClick={() => void chooseDataFile(t)} data-testid="bi-add-file">
          <FolderOpen className="h-4 w-4" />
          {t("sources.addFile")}
        </Button>
        <Button variant="secondary" className="px-2 py-1" onClick={() => setInline({ editing: null })} data-testid="bi-add-inline">
          <Table2 className="h-4 w-4" />
          {t("sources.addInline")}
        </Button>
      </div>
      {sources.length === 0 && <p className="text-sm text-muted">{t("sources.empty")}</p>}
      <ul className="flex flex-col gap-2">
        {sources.map((source) => (
          <SourceItem key={source.name} source={source} description={descriptions[source.name]} onEdit={() => source.kind === "inline" && setInline({ editing: source })} />
        ))}
      </ul>
      {inline && (
        <InlineTableDialog
          initial={inline.editing}
          taken={sources.map((s) => s.name)}
          onClose={() => setInline(null)}
          onSave={(source) => {
            putInlineSource(source, inline.editing?.name);
            setInline(null);
          }}
        />
      )}
    </aside>
  );
}
