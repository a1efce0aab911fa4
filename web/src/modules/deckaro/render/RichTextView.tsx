// Rich text of a slide as HTML.
import type { CSSProperties, ReactNode } from "react";
import { fontByKey } from "../model/themes";
import type { RichTextNode } from "../model/types";

function inline(node: RichTextNode, key: number): ReactNode {
  if (node.type === "hardBreak") return <br key={key} />;
  if (node.type !== "text") return null;
  let out: ReactNode = node.text;
  for (const mark of node.marks ?? []) {
    const a = (mark.attrs ?? {}) as Record<string, string | undefined>;
    switch (mark.type) {
      case "bold":
        out = <strong>{out}</strong>;
        break;
      case "italic":
        out = <em>{out}</em>;
        break;
      case "underline":
        out = <u>{out}</u>;
        break;
      case "strike":
        out = <s>{out}</s>;
        break;
      case "code":
        out = <code style={{ fontFamily: fontByKey("jetbrains")?.value, fontSize: "0.9em" }}>{out}</code>;
        break;
      case "highlight":
        out = <mark style={a.color ? { background: a.color } : undefined}>{out}</mark>;
        break;
      case "link":
        out = <span style={{ textDecoration: "underline" }}>{out}</span>;
        break;
      case "textStyle":
        out = <span style={{ color: a.color, fontSize: a.fontSize, fontFamily: a.fontFamily }}>{out}</span>;
        break;
    }
  }
  return <span key={key}>{out}</span>;
}

function block(node: RichTextNode, key: number, last: boolean, inItem: boolean): ReactNode {
  const gap: CSSProperties = { margin: 0, marginBottom: last || inItem ? 0 : "0.35em" };
  const children = node.content ?? [];
  if (node.type === "bulletList" || node.type === "orderedList") {
    const items = children.map((item, i) => (
      <li key={i} style={{ marginBottom: "0.2em" }}>
        {(item.content ?? []).map((c, j, all) => block(c, j, j === all.length - 1, true))}
      </li>
    ));
    const style: CSSProperties = { margin: 0, marginBottom: "0.35em", paddingLeft: "1.3em", listStylePosition: "outside" };
    return node.type === "bulletList" ? (
      <ul key={key} style={{ ...style, listStyleType: "disc" }}>{items}</ul>
    ) : (
      <ol key={key} start={(node.attrs?.start as number | undefined) ?? 1} style={{ ...style, listStyleType: "decimal" }}>{items}</ol>
    );
  }
  const align = node.attrs?.textAlign as CSSProperties["textAlign"];
  return (
    <p key={key} style={{ ...gap, ...(align && { textAlign: align }) }}>
      {children.length ? children.map(inline) : <br />}
    </p>
  );
}

export function RichTextView({ doc }: { doc: RichTextNode }) {
  const blocks = doc.content ?? [];
  return <div style={{ lineHeight: 1.25, overflowWrap: "anywhere" }}>{blocks.map((b, i) => block(b, i, i === blocks.length - 1, false))}</div>;
}
