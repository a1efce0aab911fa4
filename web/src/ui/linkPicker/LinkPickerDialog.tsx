// A dialog that links one artefact to an item of another module (an action, a note): it loads
// the candidates once, filters them as the user types, links the chosen one or creates one
// with the typed title. A failure stays in the dialog, with what was typed.
import { useEffect, useState } from "react";
import type { TFunction } from "i18next";
import { Dialog } from "radix-ui";
import { toast } from "sonner";
import { errorMessage } from "../../ipc/errors";
import { Button, TextField } from "../controls";
import { pickerRows, type Titled } from "./pickerRows";

export interface LinkPickerTexts {
  readonly title: string;
  readonly filter: string;
  readonly loading: string;
  readonly none: string;
  createRow(title: string): string;
  readonly linked: string;
  readonly close: string;
  /** The text of a failure; the reason comes after it. */
  readonly failed: string;
  /** The module's words for an error it knows; null leaves the error's own text. */
  reason?(error: unknown): string | null;
}

/** The texts of a picker from the "link" keys of its module's namespace. */
export function linkPickerTexts(t: TFunction): LinkPickerTexts {
  return {
    title: t("link.title"),
    filter: t("link.filter"),
    loading: t("link.loading"),
    none: t("link.none"),
    createRow: (title) => t("link.create", { title }),
    linked: t("link.linked"),
    close: t("link.close"),
    failed: t("link.failed"),
  };
}

function failureText(texts: LinkPickerTexts, error: unknown): string {
  return `${texts.failed} : ${texts.reason?.(error) ?? errorMessage(error)}`;
}

export interface LinkPickerProps<T extends Titled & { readonly id: string }> {
  readonly open: boolean;
  onOpenChange(open: boolean): void;
  /** The artefact's label, shown under the title. */
  readonly description: string;
  readonly texts: LinkPickerTexts;
  load(): Promise<readonly T[]>;
  link(item: T): Promise<unknown>;
  create(title: string): Promise<T>;
  /** Told after a link was made. */
  onLinked?(): void;
  readonly testId: string;
}

export function LinkPickerDialog<T extends Titled & { readonly id: string }>(props: LinkPickerProps<T>) {
  const { open, onOpenChange, description, texts, testId } = props;
  return (
    <Dialog.Root open={open} onOpenChange={onOpenChange}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-40 bg-black/40" />
        <Dialog.Content
          data-testid={testId}
          className="fixed top-1/2 left-1/2 z-50 flex w-[28rem] max-w-[90vw] -translate-x-1/2 -translate-y-1/2 flex-col gap-3 rounded-xl border border-line bg-panel p-5 font-ui text-ink shadow-lg"
        >
          <Dialog.Title className="text-lg font-semibold">{texts.title}</Dialog.Title>
          <Dialog.Description className="truncate text-sm text-muted">{description}</Dialog.Description>
          {open && <PickerBody {...props} />}
          <div className="flex justify-end">
            <Button variant="secondary" onClick={() => onOpenChange(false)}>
              {texts.close}
            </Button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

function PickerBody<T extends Titled & { readonly id: string }>({ texts, load, link, create, onLinked, onOpenChange }: LinkPickerProps<T>) {
  const [items, setItems] = useState<readonly T[] | null>(null);
  const [filter, setFilter] = useState("");
  const [busy, setBusy] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);

  useEffect(() => {
    let fresh = true;
    load().then(
      (loaded) => fresh && setItems(loaded),
      (error: unknown) => {
        if (!fresh) return;
        setItems([]);
        setProblem(failureText(texts, error));
      },
    );
    return () => {
      fresh = false;
    };
    // Loaded once per opening.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const run = async (work: () => Promise<unknown>) => {
    setBusy(true);
    setProblem(null);
    try {
      await work();
      toast.success(texts.linked);
      onLinked?.();
      onOpenChange(false);
    } catch (error) {
      setProblem(failureText(texts, error));
    } finally {
      setBusy(false);
    }
  };

  const rows = items === null ? null : pickerRows(items, filter);
  return (
    <>
      <TextField label={texts.filter} value={filter} maxLength={500} autoFocus onChange={(event) => setFilter(event.target.value)} />
      {rows === null ? (
        <p className="text-sm text-muted">{texts.loading}</p>
      ) : (
        <ul role="listbox" aria-label={texts.title} className="flex max-h-72 flex-col overflow-y-auto">
          {rows.shown.map((item) => (
            <li key={item.id}>
              <button type="button" role="option" aria-selected={false} disabled={busy} className="w-full truncate rounded px-2 py-1.5 text-left text-sm hover:bg-page disabled:opacity-50" onClick={() => void run(() => link(item))}>
                {item.title}
              </button>
            </li>
          ))}
          {rows.creatable !== null && (
            <li>
              <button type="button" role="option" aria-selected={false} disabled={busy} className="w-full truncate rounded px-2 py-1.5 text-left text-sm font-medium text-accent hover:bg-page disabled:opacity-50" onClick={() =>
                  void run(async () => {
                    const created = await create(rows.creatable as string);
                    // Kept in the list, so that a failed link is retried on it rather than on a twin.
                    setItems((loaded) => [created, ...(loaded ?? [])]);
                    await link(created);
                  })
                }
              >
                {texts.createRow(rows.creatable)}
              </button>
            </li>
          )}
          {rows.shown.length === 0 && rows.creatable === null && <li className="px-2 py-1.5 text-sm text-muted">{texts.none}</li>}
        </ul>
      )}
      {problem && (
        <p role="alert" className="text-sm text-danger">
          {problem}
        </p>
      )}
    </>
  );
}
