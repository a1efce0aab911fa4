// The deck list's import: a file chooser for PowerPoint and OpenDocument presentations.
import { useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../../ui/controls";
import { importPresentation } from "./importDeck";
import { PPTX_TYPE, ODP_TYPE } from "./mediaTypes";

export function ImportButton() {
  const { t } = useTranslation("deckaro");
  const input = useRef<HTMLInputElement>(null);
  const [busy, setBusy] = useState(false);
  const take = async (file: File) => {
    setBusy(true);
    try {
      await importPresentation(t, file.name, async () => new Uint8Array(await file.arrayBuffer()));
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
