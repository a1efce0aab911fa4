// Document nodes drawn in the document view's previews.
import type { ReactNode } from "react";
import { isEmbeddableImage } from "./scrivaToDeck";
import type { DocumentNode, TextRun } from "./documentNodes";

function RunView({ run }: { run: TextRun }) {
  let out: ReactNode = run.text;
  if (run.code) out = <code>{out}</code>;
  if (run.strike) out = <s>{out}</s>;
  if (run.italic) out = <em>{out}</em>;
  if (run.bold) out = <strong>{out}</strong>;
  return <>{out}</>;
}

export const RunsView = ({ runs }: { runs: readonly TextRun[] }) => (
  <span style={{ whiteSpace: "pre-wrap" }}>
    {runs.map((run, i) => (
      <RunView key={i} run={run} />
    ))}
  </span>
);

function NodeView({ node }: { node: DocumentNode }) {
  switch (node.kind) {
    case "heading": {
      const Tag = `h${node.level}` as "h1";
      return <Tag className="font-bold" style={{ fontSize: `${Math.max(1, 1.6 - node.level * 0.15)}em` }}><RunsView runs={node.runs} /></Tag>;
    }
    case "paragraph":
      return <p><RunsView runs={node.runs} /></p>;
    case "list": {
      const Tag = node.ordered ? "ol" : "ul";
      return <Tag className={node.ordered ? "list-decimal pl-[1.4em]" : "list-disc pl-[1.4em]"}>{node.items.map((item, i) => <li key={i}><NodesView nodes={item} /></li>)}</Tag>;
    }
    case "image":
      // Only images carried inside the document are shown; the view never fetches an address.
      return isEmbeddableImage(node.src) ? <img src={node.src} alt={node.alt ?? ""} className="max-h-[40%] max-w-full" /> : null;
    case "quote":
      return <blockquote className="border-l-2 pl-[0.8em] italic" style={{ borderColor: "currentColor" }}><RunsView runs={node.runs} /></blockquote>;
    case "code":
      return <pre className="whitespace-pre-wrap font-mono text-[0.85em]">{node.text}</pre>;
    case "table":
      return (
        <table className="border-collapse text-[0.85em]">
          <tbody>
            {node.rows.map((row, r) => (
              <tr key={r}>{row.map((cell, c) => <td key={c} className="border px-[0.4em]" style={{ borderColor: "currentColor", fontWeight: r === 0 ? 700 : 400 }}><RunsView runs={cell} /></td>)}</tr>
            ))}
          </tbody>
        </table>
      );
    case "hr":
    case "pageBreak":
      return <hr style={{ borderColor: "currentColor", opacity: 0.4 }} />;
  }
}

export function NodesView({ nodes }: { nodes: readonly DocumentNode[] }) {
  return (
    <>
      {nodes.map((node, i) => (
        <NodeView key={i} node={node} />
      ))}
    </>
  );
}
