// The SQL editor: a text area over a coloured copy of its text (keywords, names of sources and
// columns, strings, numbers, comments), completion of source and column names while typing
// (or on Ctrl+Space), and Ctrl+Enter to run.
import { useId, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { useTranslation } from "react-i18next";
import { completionsFor, tokenize, typedName, wordAtCaret, type Completion, type Token } from "../model/sqlTokens";

export interface CatalogueEntry {
  readonly name: string;
  readonly columns: readonly { readonly name: string; readonly data_type: string }[];
}

const TEXT_LAYOUT = "m-0 p-2 font-mono text-sm leading-5 break-words whitespace-pre-wrap";
const LINE_PX = 20;

/** Where the character at `index` sits inside the editor's box, laid out as the text area lays it out. */
function caretPoint(area: HTMLTextAreaElement, index: number): { top: number; left: number } {
  const probe = document.createElement("pre");
  probe.className = `${TEXT_LAYOUT} invisible absolute inset-x-0 top-0`;
  probe.textContent = area.value.slice(0, index);
  const marker = probe.appendChild(document.createElement("span"));
  marker.textContent = "\u200b";
  area.parentElement!.appendChild(probe);
  const point = { top: marker.offsetTop - area.scrollTop + LINE_PX + 2, left: Math.min(marker.offsetLeft, Math.max(0, area.clientWidth - 288)) };
  probe.remove();
  return point;
}

const TOKEN_CLASS: Record<Token["kind"], string> = {
  keyword: "text-accent font-semibold",
  identifier: "",
  quoted: "",
  string: "text-[#d97706]",
  number: "text-[#0d9488]",
  comment: "text-muted italic",
  operator: "text-muted",
  space: "",
};

function Highlighted({ sql, known }: { sql: string; known: ReadonlySet<string> }) {
  const tokens = useMemo(() => tokenize(sql), [sql]);
  return (
    <>
      {tokens.map((token) => {
        const name = token.kind === "identifier" || token.kind === "quoted" ? token.text.replace(/^"|"$/g, "").toLowerCase() : null;
        const cls = name !== null && known.has(name) ? "text-[#8b5cf6] font-medium" : TOKEN_CLASS[token.kind];
        return (
          <span key={token.start} className={cls} data-token={name !== null && known.has(name) ? "name" : token.kind}>
            {token.text}
          </span>
        );
      })}
      {/* A final line break needs a character after it to take its height. */}
      {sql.endsWith("\n") ? " " : null}
    </>
  );
}

export function SqlEditor({ value, onChange, onRun, catalogue, disabled }: { value: string; onChange(sql: string): void; onRun(): void; catalogue: readonly CatalogueEntry[]; disabled?: boolean }) {
  const { t } = useTranslation("bi");
  const area = useRef<HTMLTextAreaElement>(null);
  const mirror = useRef<HTMLPreElement>(null);
  const [offer, setOffer] = useState<{ items: Completion[]; start: number; index: number; top: number; left: number } | null>(null);
  const pendingCaret = useRef<number | null>(null);
  const listId = useId();
  const known = useMemo(() => new Set(catalogue.flatMap((entry) => [entry.name.toLowerCase(), ...entry.columns.map((c) => c.name.toLowerCase())])), [catalogue]);

  useLayoutEffect(() => {
    if (pendingCaret.current !== null && area.current) {
      area.current.setSelectionRange(pendingCaret.current, pendingCaret.current);
      pendingCaret.current = null;
    }
  });

  const suggest = (text: string, caret: number, forced = false) => {
    const at = wordAtCaret(text, caret);
    const items = at ? completionsFor(at, catalogue, forced) : [];
    setOffer(at && items.length > 0 && area.current ? { items, start: at.start, index: 0, ...caretPoint(area.current, at.start) } : null);
  };

  const accept = (item: Completion) => {
    const el = area.current;
    if (!el || !offer) return;
    const caret = el.selectionStart;
    const inserted = item.kind === "keyword" ? item.label : typedName(item.label);
    onChange(value.slice(0, offer.start) + inserted + value.slice(caret));
    pendingCaret.current = offer.start + inserted.length;
    setOffer(null);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if ((event.ctrlKey || event.metaKey) && event.key === "Enter") {
      event.preventDefault();
      setOffer(null);
      onRun();
      return;
    }
    if ((event.ctrlKey || event.metaKey) && event.key === " ") {
      event.preventDefault();
      suggest(value, event.currentTarget.selectionStart, true);
      return;
    }
    if (!offer) return;
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      const step = event.key === "ArrowDown" ? 1 : -1;
      setOffer({ ...offer, index: (offer.index + step + offer.items.length) % offer.items.length });
    } else if (event.key === "Enter" || event.key === "Tab") {
      event.preventDefault();
      accept(offer.items[offer.index]!);
    } else if (event.key === "Escape") {
      event.preventDefault();
      event.stopPropagation();
      setOffer(null);
    }
  };

  return (
    <div className="relative">
      <div className="relative h-40 overflow-hidden rounded-md border border-line bg-panel focus-within:border-accent">
        <pre ref={mirror} aria-hidden="true" className={`pointer-events-none absolute inset-0 overflow-hidden text-ink ${TEXT_LAYOUT}`}>
          <Highlighted sql={value} known={known} />
        </pre>
        <textarea
          ref={area}
          data-testid="bi-sql"
          aria-label={t("editor.sqlLabel")}
          aria-autocomplete="list"
          aria-expanded={offer !== null}
          aria-controls={offer ? listId : undefined}
          aria-activedescendant={offer ? `${listId}-${offer.index}` : undefined}
          spellCheck={false}
          disabled={disabled}
          value={value}
          placeholder={t("editor.placeholder")}
          className={`absolute inset-0 h-full w-full resize-none bg-transparent text-transparent caret-[var(--vx-ink)] outline-none placeholder:text-muted ${TEXT_LAYOUT}`}
          onChange={(event) => {
            onChange(event.target.value);
            suggest(event.target.value, event.target.selectionStart);
          }}
          onKeyDown={onKeyDown}
          onBlur={() => setOffer(null)}
          onScroll={(event) => {
            if (mirror.current) mirror.current.scrollTop = event.currentTarget.scrollTop;
          }}
        />
      </div>
      {offer && (
        <ul
          role="listbox"
          aria-label={t("editor.completions")}
          id={listId}
          data-testid="bi-completions"
          className="absolute z-20 max-h-60 w-72 overflow-auto rounded-md border border-line bg-panel py-1 text-sm shadow-lg"
          style={{ top: offer.top, left: offer.left }}
        >
          {offer.items.map((item, i) => (
            <li
              key={`${item.kind}:${item.label}`}
              id={`${listId}-${i}`}
              role="option"
              aria-selected={i === offer.index}
              className={`flex cursor-pointer justify-between gap-2 px-2 py-0.5 ${i === offer.index ? "bg-accent text-accent-ink" : ""}`}
              onMouseDown={(event) => {
                event.preventDefault();
                accept(item);
              }}
            >
              <span className="truncate font-mono">{item.label}</span>
              <span className="shrink-0 text-xs opacity-70">{item.kind === "column" ? item.detail : t(`editor.kind.${item.kind}`)}</span>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
