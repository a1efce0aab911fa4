// A table element drawn in its box.
import { fontByKey } from "../model/themes";
import type { DeckTheme, TableElement } from "../model/types";

export function SlideTable({ theme, element }: { theme: DeckTheme; element: TableElement }) {
  const total = element.colWidths?.reduce((a, b) => a + b, 0);
  return (
    <table style={{ width: "100%", height: "100%", tableLayout: "fixed", borderCollapse: "collapse", fontFamily: fontByKey(theme.fonts.body)?.value ?? "inherit", fontSize: `${element.sizePt}pt`, lineHeight: 1.2, color: theme.colors.text }}>
      {element.colWidths && total ? (
        <colgroup>
          {element.colWidths.map((w, i) => (
            <col key={i} style={{ width: `${(w / total) * 100}%` }} />
          ))}
        </colgroup>
      ) : null}
      <tbody>
        {element.cells.map((row, r) => {
          const head = element.header && r === 0;
          const band = element.banded && !head && (r - (element.header ? 1 : 0)) % 2 === 1;
          return (
            <tr key={r} style={{ background: head ? theme.colors.accent : band ? theme.colors.surface : undefined, color: head ? "#ffffff" : undefined, fontWeight: head ? 700 : 400 }}>
              {row.map((cell, c) => (
                <td key={c} style={{ border: `1px solid ${theme.colors.muted}`, padding: "0.25em 0.4em", overflowWrap: "anywhere", verticalAlign: "top" }}>
                  {cell}
                </td>
              ))}
            </tr>
          );
        })}
      </tbody>
    </table>
  );
}
