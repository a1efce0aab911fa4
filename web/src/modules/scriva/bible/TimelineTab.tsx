// The timeline tab: the open document's narrative times in story order, created and deleted
// here.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { Plus, Trash2 } from "lucide-react";
import { Button } from "../../../ui/controls";
import { runCommand } from "../../../ui/runCommand";
import { createNarrativeTime, deleteNarrativeTime, listNarrativeTimes, type NarrativeTime } from "./api";
import { ConfirmDialog } from "../../../ui/ConfirmDialog";
import { deleteAnswers, timeInput } from "./forms";
import { useLoaded } from "./useLoaded";

const field = "rounded border border-line bg-page px-2 py-1";

function NewTimeForm({ documentId, onCreated }: { documentId: string; onCreated(): void }) {
  const { t } = useTranslation("scriva");
  const [label, setLabel] = useState("");
  const [storyOrder, setStoryOrder] = useState("0");
  const [narrativeOrder, setNarrativeOrder] = useState("");
  const [description, setDescription] = useState("");
  const [busy, setBusy] = useState(false);
  const submit = async () => {
    const checked = timeInput(documentId, { label, storyOrder, narrativeOrder, description });
    if (checked === null) return;
    if (!checked.ok) return void toast.error(t(checked.errorKey));
    const outcome = await runCommand(() => createNarrativeTime(checked.value), { busy: setBusy });
    if (outcome.ok) onCreated();
  };
  return (
    <form
      className="flex flex-col gap-2 rounded border border-line p-2 text-sm"
      onSubmit={(event) => {
        event.preventDefault();
        void submit();
      }}
    >
      <fieldset disabled={busy} className="flex flex-col gap-2">
        <label className="flex flex-col">
          {t("bible.timeline.fields.label")}
          <input id="bible-nt-label" className={field} value={label} placeholder={t("bible.timeline.fields.labelPlaceholder")} onChange={(e) => setLabel(e.target.value)} />
        </label>
        <label className="flex flex-col">
          {t("bible.timeline.fields.storyOrder")}
          <input id="bible-nt-so" type="number" className={field} value={storyOrder} onChange={(e) => setStoryOrder(e.target.value)} />
        </label>
        <label className="flex flex-col">
          {t("bible.timeline.fields.narrativeOrder")}
          <input id="bible-nt-no" type="number" className={field} value={narrativeOrder} placeholder={t("bible.timeline.fields.narrativeOrderPlaceholder")} onChange={(e) => setNarrativeOrder(e.target.value)} />
        </label>
        <label className="flex flex-col">
          {t("bible.timeline.fields.description")}
          <textarea id="bible-nt-desc" className={field} value={description} onChange={(e) => setDescription(e.target.value)} />
        </label>
      </fieldset>
      <Button type="submit" disabled={busy || label.trim() === ""}>
        {busy ? t("bible.timeline.submitting") : t("bible.timeline.submit")}
      </Button>
    </form>
  );
}

export function TimelineTab({ documentId }: { documentId: string }) {
  const { t } = useTranslation("scriva");
  const times = useLoaded(() => listNarrativeTimes(documentId, false), documentId);
  const [formOpen, setFormOpen] = useState(false);
  const [deleting, setDeleting] = useState<NarrativeTime | null>(null);

  const confirmDelete = async (time: NarrativeTime) => {
    setDeleting(null);
    const outcome = await runCommand(() => deleteNarrativeTime(time.id));
    if (outcome.ok) times.reload();
  };

  return (
    <div className="flex flex-col gap-2" data-testid="bible-timeline">
      <div className="flex items-start gap-2">
        <p className="flex-1 text-xs text-muted">{t("bible.timeline.hint")}</p>
        <Button variant="ghost" aria-label={t("bible.timeline.newAriaLabel")} title={t("bible.timeline.newTitle")} onClick={() => setFormOpen(!formOpen)}>
          <Plus className="h-4 w-4" />
        </Button>
      </div>
      {formOpen && (
        <NewTimeForm
          documentId={documentId}
          onCreated={() => {
            setFormOpen(false);
            times.reload();
          }}
        />
      )}
      {times.loading ? (
        <p>{t("bible.timeline.loading")}</p>
      ) : times.error !== null ? (
        <p className="text-danger">{times.error}</p>
      ) : times.data?.length === 0 ? (
        <p>{t("bible.timeline.empty")}</p>
      ) : (
        <ol className="flex flex-col gap-1">
          {times.data?.map((time) => (
            <li key={time.id} className="flex items-start gap-2 rounded border border-line p-2 text-sm" data-testid="narrative-time">
              <span className="font-mono text-muted">#{time.story_order}</span>
              <div className="min-w-0 flex-1">
                <p className="font-medium">{time.label}</p>
                {time.narrative_order !== null && <p className="text-xs text-muted">{t("bible.timeline.narrativeOrderLabel", { n: time.narrative_order })}</p>}
                {time.description && <p className="line-clamp-2 text-xs">{time.description}</p>}
              </div>
              <Button variant="ghost" aria-label={t("bible.timeline.deleteAriaLabel", { label: time.label })} title={t("bible.timeline.deleteTitle")} onClick={() => setDeleting(time)}>
                <Trash2 className="h-4 w-4" />
              </Button>
            </li>
          ))}
        </ol>
      )}
      {deleting && (
        <ConfirmDialog
          testId="bible-confirm"
          title={t("bible.timeline.deleteTitle")}
          description={t("bible.timeline.confirmDelete", { label: deleting.label })}
          {...deleteAnswers(t)}
          onAnswer={(yes) => (yes ? void confirmDelete(deleting) : setDeleting(null))}
        />
      )}
    </div>
  );
}
