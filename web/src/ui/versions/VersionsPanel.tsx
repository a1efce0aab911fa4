// The versions panel that documents, workbooks and decks share: milestones and variants set
// by the user, automatic versions on request, restore, rename, delete and, when the page
// offers it, a copy derived for another audience. Confirmations stay inside the panel.
import { X } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { errorMessage } from "../../ipc/errors";
import { Button, CheckField } from "../controls";
import { nextMilestoneName, variantCount } from "./defaults";
import type { VersionRow } from "./types";

export interface VersionsPanelProps {
  readonly open: boolean;
  readonly disabled?: boolean;
  readonly rows: readonly VersionRow[];
  readonly restoreNote?: string;
  readonly errorText?: (error: unknown) => string;
  onClose(): void;
  onCreate(label: string, kind: "manual" | "variant"): Promise<void>;
  onRestore(id: string): Promise<void>;
  onRename(id: string, label: string): Promise<void>;
  onDelete(id: string): Promise<void>;
  onDerive?(audience: string): Promise<void>;
}

type Asking = { readonly id: string; readonly action: "restore" | "delete" } | null;

const dayOf = (at: number) => new Date(at).toLocaleDateString(undefined, { year: "numeric", month: "long", day: "numeric" });
const timeOf = (at: number) => new Date(at).toLocaleTimeString(undefined, { hour: "2-digit", minute: "2-digit" });

export function VersionsPanel(props: VersionsPanelProps) {
  const { t } = useTranslation("common");
  const { rows } = props;
  const [name, setName] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [showAuto, setShowAuto] = useState(false);
  const [asking, setAsking] = useState<Asking>(null);
  const [renaming, setRenaming] = useState<{ id: string; label: string } | null>(null);
  if (!props.open) return null;

  const run = async (work: () => Promise<void>) => {
    setBusy(true);
    setError(null);
    try {
      await work();
    } catch (e) {
      setError(props.errorText ? props.errorText(e) : errorMessage(e));
    } finally {
      setBusy(false);
    }
  };

  const disabled = busy || props.disabled === true;
  const autos = rows.filter((r) => r.kind === "auto");
  const shown = rows.filter((r) => r.kind === "manual" || (showAuto && r.kind === "auto")).sort((a, b) => b.at - a.at);
  const variants = rows.filter((r) => r.kind === "variant").sort((a, b) => b.at - a.at);
  const days = new Map<string, VersionRow[]>();
  for (const r of shown) days.set(dayOf(r.at), [...(days.get(dayOf(r.at)) ?? []), r]);

  const line = (r: VersionRow) => (
    <li key={r.id} className="flex flex-col gap-1 rounded border border-line p-2" data-testid="version-row">
      {renaming?.id === r.id ? (
        <div className="flex gap-1">
          <input
            aria-label={t("versions.rename")}
            className="flex-1 rounded border border-line bg-panel px-1 text-sm"
            maxLength={200}
            value={renaming.label}
            onChange={(e) => setRenaming({ id: r.id, label: e.target.value })}
          />
          <Button disabled={disabled} onClick={() => void run(async () => (await props.onRename(r.id, renaming.label.trim()), setRenaming(null)))}>
            {t("versions.save")}
          </Button>
        </div>
      ) : (
        <div className="flex items-baseline justify-between gap-2">
          <span className="font-medium">{r.label ?? t(`versions.kind.${r.kind}`)}</span>
          <span className="text-xs text-muted">{timeOf(r.at)}</span>
        </div>
      )}
      {r.kind !== "variant" && <span className="text-xs text-muted">{r.detail ?? t("versions.firstKept")}</span>}
      {asking?.id === r.id ? (
        <div className="flex flex-col gap-1 text-sm" role="alert">
          <span>
            {asking.action === "delete" ? t("versions.confirmDelete") : t(r.kind === "variant" ? "versions.confirmResume" : "versions.confirmRestore")}
            {asking.action === "restore" && props.restoreNote ? ` ${props.restoreNote}` : ""}
          </span>
          <div className="flex gap-1">
            <Button
              disabled={disabled}
              onClick={() => void run(async () => (setAsking(null), await (asking.action === "delete" ? props.onDelete(r.id) : props.onRestore(r.id))))}
            >
              {t("versions.confirm")}
            </Button>
            <Button variant="secondary" onClick={() => setAsking(null)}>
              {t("versions.cancel")}
            </Button>
          </div>
        </div>
      ) : (
        <div className="flex gap-1">
          <Button variant="secondary" disabled={disabled} onClick={() => setAsking({ id: r.id, action: "restore" })}>
            {t("versions.restore")}
          </Button>
          <Button variant="ghost" disabled={disabled} onClick={() => setRenaming({ id: r.id, label: r.label ?? "" })}>
            {t("versions.rename")}
          </Button>
          <Button variant="ghost" disabled={disabled} onClick={() => setAsking({ id: r.id, action: "delete" })}>
            {t("versions.delete")}
          </Button>
        </div>
      )}
    </li>
  );

  return (
    <aside aria-label={t("versions.title")} data-testid="versions-panel" className="flex w-96 shrink-0 flex-col gap-3 overflow-auto border-l border-line bg-panel p-3">
      <header className="flex items-center justify-between">
        <h2 className="text-lg font-semibold">{t("versions.title")}</h2>
        <button aria-label={t("versions.close")} className="rounded p-1 hover:bg-page" onClick={props.onClose}>
          <X size={18} />
        </button>
      </header>
      <label className="flex flex-col gap-1 text-sm">
        {t("versions.nameLabel")}
        <input className="rounded border border-line bg-panel px-2 py-1" maxLength={200} value={name} onChange={(e) => setName(e.target.value)} />
      </label>
      <div className="flex flex-wrap gap-1">
        <Button disabled={disabled} onClick={() => void run(async () => (await props.onCreate(name.trim() || nextMilestoneName(rows), "manual"), setName("")))}>
          {t("versions.milestone")}
        </Button>
        <Button
          variant="secondary"
          disabled={disabled}
          onClick={() => void run(async () => (await props.onCreate(name.trim() || t("versions.variantName", { n: variantCount(rows) + 1 }), "variant"), setName("")))}
        >
          {t("versions.variant")}
        </Button>
        {props.onDerive && (
          <Button
            variant="secondary"
            disabled={disabled}
            onClick={() => {
              const audience = name.trim();
              if (audience === "") setError(t("versions.deriveNeedsAudience"));
              else void run(() => props.onDerive!(audience));
            }}
          >
            {t("versions.derive")}
          </Button>
        )}
      </div>
      {error && (
        <p role="alert" className="text-sm text-danger" data-testid="versions-error">
          {error}
        </p>
      )}
      {autos.length > 0 && (
        <CheckField checked={showAuto} onChange={setShowAuto}>
          {t("versions.showAuto", { n: autos.length })}
        </CheckField>
      )}
      {rows.length === 0 && <p className="text-sm text-muted">{t("versions.empty")}</p>}
      {[...days].map(([day, list]) => (
        <section key={day} className="flex flex-col gap-1">
          <h3 className="text-xs font-semibold uppercase text-muted">{day}</h3>
          <ul className="flex flex-col gap-1">{list.map(line)}</ul>
        </section>
      ))}
      {variants.length > 0 && (
        <section className="flex flex-col gap-1">
          <h3 className="text-xs font-semibold uppercase text-muted">{t("versions.variants")}</h3>
          <ul className="flex flex-col gap-1">{variants.map(line)}</ul>
        </section>
      )}
    </aside>
  );
}
