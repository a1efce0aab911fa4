// "Formulaire": the fields of the sources still in use, each edit one change of the document.
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { sourceFields, type FormField } from "../engine/formFields";
import type { FormValue } from "../model/types";
import { change, usePdfPage } from "../store";

function setValue(field: FormField, value: FormValue) {
  change((doc) => {
    const forms = new Map(doc.forms);
    forms.set(field.sourceId, new Map(doc.forms.get(field.sourceId)).set(field.name, value));
    return { ...doc, forms };
  });
}

const FIELD = "w-full rounded border border-line bg-transparent px-2 py-1";

export function FormPanel() {
  const { t } = useTranslation("pdf");
  const doc = usePdfPage((s) => s.doc!);
  const [fields, setFields] = useState<FormField[] | null | "failed">(null);
  const used = [...new Set(doc.pages.map((p) => p.sourceId).filter((s): s is string => s !== null))].join();
  useEffect(() => {
    let live = true;
    const sources = used.split(",").map((id) => usePdfPage.getState().doc?.sources.get(id)).filter((s) => s !== undefined);
    Promise.all(sources.map(sourceFields)).then((lists) => live && setFields(lists.flat()), () => live && setFields("failed"));
    return () => void (live = false);
  }, [used]);
  const current = (f: FormField) => doc.forms.get(f.sourceId)?.get(f.name) ?? f.value;
  return (
    <div className="flex flex-col gap-2 p-3 text-sm" data-testid="pdf-form">
      <h2 className="font-semibold">{t("panels.form")}</h2>
      {fields === null && <p>{t("form.reading")}</p>}
      {fields === "failed" && <p>{t("errors.failed")}</p>}
      {Array.isArray(fields) && fields.length === 0 && <p className="text-muted">{t("form.none")}</p>}
      {Array.isArray(fields) &&
        fields.map((f) => (
          <label key={`${f.sourceId}/${f.name}`} className="flex flex-col gap-1">
            {f.name}
            {f.kind === "check" ? (
              <input type="checkbox" disabled={f.readOnly} checked={current(f) === true} onChange={(e) => setValue(f, e.currentTarget.checked)} />
            ) : f.kind === "choice" || f.kind === "radio" ? (
              <select className={FIELD} disabled={f.readOnly} value={String(current(f))} onChange={(e) => setValue(f, e.currentTarget.value)}>
                <option value="">{t("form.noneOption")}</option>
                {f.options.map((o) => <option key={o} value={o}>{o}</option>)}
              </select>
            ) : f.kind === "multiline" ? (
              <textarea className={FIELD} disabled={f.readOnly} maxLength={20000} value={String(current(f))} onChange={(e) => setValue(f, e.currentTarget.value)} />
            ) : (
              <input className={FIELD} disabled={f.readOnly} maxLength={2000} value={String(current(f))} onChange={(e) => setValue(f, e.currentTarget.value)} />
            )}
          </label>
        ))}
      <label className="flex items-center gap-2">
        <input type="checkbox" checked={doc.flattenForms} onChange={(e) => {
          const flattenForms = e.currentTarget.checked;
          change((d) => ({ ...d, flattenForms }));
        }} />
        {t("form.flatten")}
      </label>
    </div>
  );
}
