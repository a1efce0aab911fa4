// Choosing a project: the root actions, loaded once, matched as the user types (accents
// and case aside); the chosen one shows as a chip that can be taken away.
import { useEffect, useId, useState } from "react";
import { useTranslation } from "react-i18next";
import { X } from "lucide-react";
import { listActions, type Action } from "./api";
import { matchProjects } from "./linkRules";

export function ProjectPicker({ chosen, excluded, onChoose }: { chosen: Action | null; excluded?: ReadonlySet<string>; onChoose(project: Action | null): void }) {
  const { t } = useTranslation("plan-action");
  const id = useId();
  const [roots, setRoots] = useState<readonly Action[]>([]);
  const [query, setQuery] = useState("");
  const [open, setOpen] = useState(false);
  useEffect(() => {
    listActions({ filter: { parent_id: null }, sort: "updated_at_desc", limit: 50 }).then(
      (page) => setRoots(page.actions),
      () => setRoots([]),
    );
  }, []);
  const matches = matchProjects(query, roots, excluded);
  return (
    <div className="flex flex-col gap-1 text-sm">
      <label className="font-medium" htmlFor={id}>
        {t("project.label")}
      </label>
      {chosen ? (
        <span className="inline-flex w-fit items-center gap-1 rounded bg-page px-2 py-0.5" data-testid="chosen-project">
          {chosen.title}
          <button type="button" aria-label={t("project.remove")} onClick={() => onChoose(null)}>
            <X size={12} />
          </button>
        </span>
      ) : (
        <>
          <input
            id={id}
            className="rounded-md border border-line bg-panel p-1.5"
            placeholder={t("project.placeholder")}
            value={query}
            onChange={(e) => setQuery(e.target.value)}
            onFocus={() => setOpen(true)}
            onBlur={() => window.setTimeout(() => setOpen(false), 120)}
          />
          {open && matches.length > 0 && (
            <ul className="rounded-md border border-line bg-panel" role="listbox" aria-label={t("project.label")}>
              {matches.map((project) => (
                <li key={project.id} role="option" aria-selected={false}>
                  <button type="button" className="w-full p-1.5 text-left hover:bg-page" onMouseDown={() => onChoose(project)}>
                    {project.title}
                  </button>
                </li>
              ))}
            </ul>
          )}
        </>
      )}
    </div>
  );
}
