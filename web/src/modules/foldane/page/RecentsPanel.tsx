// The folders opened lately, newest first: a click goes back to one.
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { File, Folder, X } from "lucide-react";
import { Button } from "../../../ui/controls";
import { RECENTS_CHANGED, readRecents, writeRecents } from "../rules/storage";
import { navigate } from "../store";

export function RecentsPanel({ onClose }: { onClose(): void }) {
  const { t } = useTranslation("foldane");
  const [entries, setEntries] = useState(readRecents);
  useEffect(() => {
    // Items opened while the panel is shown come in at the top.
    const reread = () => setEntries(readRecents());
    window.addEventListener(RECENTS_CHANGED, reread);
    return () => window.removeEventListener(RECENTS_CHANGED, reread);
  }, []);
  const keep = (next: typeof entries) => writeRecents(next);
  return (
    <aside aria-label={t("recents.label")} className="flex w-72 shrink-0 flex-col gap-2 overflow-auto border-l border-line p-3">
      <h2 className="text-sm font-semibold">{t("recents.title")}</h2>
      {entries.length === 0 ? (
        <p className="text-sm text-muted">{t("recents.empty")}</p>
      ) : (
        <>
          <ul className="flex flex-col">
            {entries.map((entry) => (
              <li key={entry.path} className="flex items-center gap-1">
                <button
                  type="button"
                  className="flex min-w-0 flex-1 items-center gap-2 rounded px-1 py-1 text-left text-sm hover:bg-page"
                  onClick={() => {
                    navigate(entry.path);
                    onClose();
                  }}
                >
                  {entry.kind === "folder" ? <Folder className="h-4 w-4 shrink-0" /> : <File className="h-4 w-4 shrink-0" />}
                  <span className="flex min-w-0 flex-col">
                    <span className="truncate">{entry.name}</span>
                    <span className="truncate text-xs text-muted">{entry.path}</span>
                  </span>
                </button>
                <button type="button" aria-label={t("recents.remove")} title={t("recents.remove")} className="rounded p-1 hover:bg-page" onClick={() => keep(entries.filter((kept) => kept.path !== entry.path))}>
                  <X className="h-3 w-3" />
                </button>
              </li>
            ))}
          </ul>
          <Button variant="secondary" onClick={() => keep([])}>
            {t("recents.clear")}
          </Button>
        </>
      )}
    </aside>
  );
}
