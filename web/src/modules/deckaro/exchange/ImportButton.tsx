// The deck list's import: a file chooser for PowerPoint and OpenDocument presentations.
import { useRef } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../../ui/controls";
import { useDeckPage } from "../page/store";
import { importPresentation } from "./importDeck";
import { PPTX_TYPE, ODP_TYPE } from "./mediaTypes";

export function ImportButton() {
  const { t } = useTranslation("deckaro");
  const input = useRef<HTMLInputElement>(null);
  const busy = useDeckPage((s) => s.busy);
  const take = (file: File) => importPresentation(t, file.name, async () => new Uint8Array(await file.arrayBuffer()));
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
