// The deck list's import: a file chooser for PowerPoint and OpenDocument presentations; the
// imported deck is created and opened with a notice of what was left out.
import { useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { errorMessage } from "../../../ipc/errors";
import { Button } from "../../../ui/controls";
import { createFrom } from "../page/store";
import { deckNameOfFile, importNotice, readPresentation } from "./importFile";
import { PPTX_TYPE, ODP_TYPE } from "./mediaTypes";

export function ImportButton() {
  const { t } = useTranslation("deckaro");
  const input = useRef<HTMLInputElement>(null);
  const [busy, setBusy] = useState(false);
  const take = async (file: File) => {
    setBusy(true);
    try {
      const { deck, report } = await readPresentation(file.name, new Uint8Array(await file.arrayBuffer()));
      await createFrom(deckNameOfFile(file.name), deck, t("list.untitled"), importNotice(t, report));
    } catch (error) {
      toast.error(t("exchange.importFailed", { detail: errorMessage(error) }));
    } finally {
      setBusy(false);
    }
  };
  return (
    <>
      <Button variant="secondary" disabled={busy} onClick={() => input.current?.click()}>{t("exchange.import")}</Button>
      <input
        ref={input}
        type="file"
        hidden
        data-testid="deck-import-file"
        accept={`.pptx,.odp,${PPTX_TYPE},${ODP_TYPE}`}
        onChange={(e) => {
          const file = e.target.files?.[0];
          e.target.value = "";
          if (file) void take(file);
        }}
      />
    </>
  );
}
