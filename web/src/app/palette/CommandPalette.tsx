// The command palette: a query field over the ranked commands, grouped by category. On the
// home page it is a modal listing the global commands; elsewhere a panel near the top that
// adds the page's own commands, closes on a press outside or Escape, and gives the focus back.
import { useEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import { useTranslation } from "react-i18next";
import { useRoutes } from "../routes";
import { commandRegistry, type Command } from "./registry";
import { groupByCategory, rankCommands } from "./score";
import { usePalette } from "./paletteKeys";

const isMac = () => typeof navigator !== "undefined" && /Mac/i.test(navigator.platform || navigator.userAgent);

export function CommandPalette() {
  const open = usePalette((s) => s.open);
  if (!open) return null;
  return <PaletteBody />;
}

function PaletteBody() {
  const { t, i18n } = useTranslation("commandPalette");
  const route = useRoutes((s) => s.route);
  const modal = route === "home";
  const close = usePalette((s) => s.close);
  const [query, setQuery] = useState("");
  const [active, setActive] = useState(0);
  const panel = useRef<HTMLDivElement>(null);
  const version = useSyncExternalStore(
    (listener) => commandRegistry.subscribe(listener),
    () => commandRegistry.getVersion(),
  );

  const ranked = useMemo(
    () => rankCommands(commandRegistry.list({ context: modal ? "global" : route }), query, commandRegistry),
    // The registry's version stands for its content.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [query, route, modal, version],
  );
  const groups = groupByCategory(ranked);
  const flat = groups.flatMap((group) => group.items.map((item) => item.command));

  useEffect(() => setActive(0), [query]);

  // Focus goes back where it was once the palette closes. Read while the palette is first
  // drawn: by the time effects run, its own field has taken the focus.
  const [previous] = useState(() => (document.activeElement instanceof HTMLElement ? document.activeElement : null));
  useEffect(() => () => previous?.focus?.(), [previous]);

  useEffect(() => {
    if (modal) return;
    const onPointer = (event: PointerEvent) => {
      if (panel.current && !panel.current.contains(event.target as Node)) close();
    };
    document.addEventListener("pointerdown", onPointer, true);
    return () => document.removeEventListener("pointerdown", onPointer, true);
  }, [modal, close]);

  const choose = (command: Command) => {
    commandRegistry.trackUsage(command.id);
    command.action();
    if (command.keepOpen) return;
    setQuery("");
    close();
  };

  const onKeyDown = (event: React.KeyboardEvent) => {
    if (event.key === "Escape") {
      event.preventDefault();
      close();
    } else if (event.key === "ArrowDown") {
      event.preventDefault();
      setActive((index) => Math.min(index + 1, flat.length - 1));
    } else if (event.key === "ArrowUp") {
      event.preventDefault();
      setActive((index) => Math.max(index - 1, 0));
    } else if (event.key === "Enter" && flat[active]) {
      event.preventDefault();
      choose(flat[active]);
    }
  };

  const language = i18n.language?.startsWith("en") ? "en" : "fr";
  let index = -1;
  const body = (
    <div
      ref={panel}
      role="dialog"
      aria-modal={modal}
      aria-label={t("title")}
      data-testid="command-palette"
      data-variant={modal ? "modal" : "panel"}
      onKeyDown={onKeyDown}
      className="fixed top-16 left-1/2 z-50 flex w-[36rem] max-w-[92vw] -translate-x-1/2 flex-col overflow-hidden rounded-xl border border-line bg-panel font-ui text-ink shadow-xl"
    >
      <input
        autoFocus
        aria-label={t("placeholder")}
        placeholder={t("placeholder")}
        value={query}
        onChange={(event) => setQuery(event.target.value)}
        className="border-b border-line bg-panel px-4 py-3 text-base outline-none"
      />
      <ul role="listbox" aria-label={t("title")} className="max-h-[60vh] overflow-auto py-1">
        {flat.length === 0 && <li className="px-4 py-3 text-sm text-muted">{t("empty")}</li>}
        {groups.map((group) => (
          <li key={group.category} role="presentation">
            <p className="px-4 pt-2 pb-1 text-xs font-semibold text-muted uppercase">{t(`categories.${group.category}`, { defaultValue: group.category })}</p>
            <ul role="presentation">
              {group.items.map(({ command }) => {
                index += 1;
                const mine = index;
                return (
                  <li
                    key={command.id}
                    role="option"
                    aria-selected={mine === active}
                    data-command-id={command.id}
                    onPointerMove={() => setActive(mine)}
                    onClick={() => choose(command)}
                    className={`flex cursor-pointer items-center justify-between px-4 py-2 text-sm ${mine === active ? "bg-page" : ""}`}
                  >
                    <span>{command.label[language]}</span>
                    {(command.shortcut ?? command.shortcutHint) && <kbd className="text-xs text-muted">{command.shortcut ?? command.shortcutHint}</kbd>}
                  </li>
                );
              })}
            </ul>
          </li>
        ))}
      </ul>
      <p className="border-t border-line px-4 py-1 text-right text-xs text-muted">{t("footer", { keys: isMac() ? "⌘K" : "Ctrl+K" })}</p>
    </div>
  );
  if (!modal) return body;
  return (
    <>
      <div className="fixed inset-0 z-40 bg-black/40" onClick={close} />
      {body}
    </>
  );
}
