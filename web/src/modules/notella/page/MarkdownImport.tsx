// "Importer un dossier Markdown…": the Markdown files of the folder the user picks in the
// system's dialog, its subfolders' too, become notes. One notice shows the progress while it
// runs and then what was imported; another lists what was skipped.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { FileDown } from "lucide-react";
import { chooseFolder } from "../../../ipc/dialog";
import { errorMessage } from "../../../ipc/errors";
import { Button } from "../../../ui/controls";
import * as api from "../api";
import { importMarkdownFolder, type ImportStage } from "../markdownImport";
import { loadLinks, loadLists } from "../store";

const NOTICE = "markdown-import";

const SERVICES = {
  readFolder: api.readMarkdownFolder,
  create: (title: string) => api.createNote({ title, content_md: "", content_text: null }),
  addAlias: api.addAlias,
  setText: (noteId: string, markdown: string, text: string) => api.updateNote(noteId, { content_md: markdown, content_text: text === "" ? null : text }),
};

export function MarkdownImport() {
  const { t } = useTranslation("notella");
  const [running, setRunning] = useState(false);
  const progress = (stage: ImportStage, done: number, total: number) => toast.loading(t(`import.progress.${stage}`, { done, total }), { id: NOTICE, duration: Infinity });

  const run = async () => {
    let folder: string | null;
    try {
      folder = await chooseFolder(t("import.dialogTitle"));
    } catch (error) {
      toast.error(t("import.failed", { detail: errorMessage(error) }));
      return;
    }
    if (!folder) return;
    setRunning(true);
    toast.loading(t("import.progress.reading"), { id: NOTICE, duration: Infinity });
    try {
      const report = await importMarkdownFolder(folder, SERVICES, progress);
      await Promise.all([loadLists(), loadLinks()]);
      toast.success(t("import.done", { count: report.imported, aliases: report.aliases }), { id: NOTICE, duration: 5000 });
      if (report.skipped.length > 0)
        toast.warning(t("import.skipped", { count: report.skipped.length }), {
          description: (
            <ul data-testid="markdown-import-skipped">
              {report.skipped.map((file, index) => (
                <li key={index}>{t(`import.reason.${file.reason}`, { name: file.name, detail: file.detail })}</li>
              ))}
            </ul>
          ),
          duration: Infinity,
          closeButton: true,
        });
    } catch (error) {
      toast.error(t("import.failed", { detail: errorMessage(error) }), { id: NOTICE, duration: 5000 });
    } finally {
      setRunning(false);
    }
  };

  return (
    <Button variant="ghost" disabled={running} aria-label={t("import.open")} title={t("import.open")} onClick={() => void run()}>
      <FileDown className="h-4 w-4" />
    </Button>
  );
}
