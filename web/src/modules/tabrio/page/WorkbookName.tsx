// The header's name field of the open workbook: a click edits it, Enter or leaving the field
// renames, Escape or an empty or unchanged entry leaves the name as it was.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { tabrioErrorText } from "../versions/errorText";
import type { WorkbookSession } from "./session";

export function WorkbookName({ session }: { session: WorkbookSession }) {
  const { t } = useTranslation("tabrio");
  const [draft, setDraft] = useState<string | null>(null);
  const done = (keep: boolean) => {
    const entry = draft;
    setDraft(null);
    if (keep && entry !== null) session.rename(entry).catch((e: unknown) => toast.error(tabrioErrorText(e, t)));
  };
  if (draft === null)
    return (
      <h1 className="mr-4 text-lg font-semibold">
        <button type="button" title={t("page.renameHint")} aria-label={t("page.rename", { name: session.spreadsheet.name })} className="rounded px-1 hover:bg-panel" onClick={() => setDraft(session.spreadsheet.name)}>
          {session.spreadsheet.name}
        </button>
      </h1>
    );
  return (
    <input
      aria-label={t("page.nameField")}
      autoFocus
      maxLength={200}
      className="mr-4 rounded border border-accent bg-panel px-2 py-0.5 text-lg font-semibold"
      value={draft}
      onChange={(e) => setDraft(e.target.value)}
      onBlur={() => done(true)}
      onKeyDown={(e) => {
        if (e.key === "Enter") done(true);
        if (e.key === "Escape") done(false);
      }}
    />
  );
}
