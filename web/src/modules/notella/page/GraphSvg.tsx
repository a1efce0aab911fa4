// A small clickable graph: links drawn as arrows and shared tags as dashed lines in an SVG,
// notes as buttons laid over it at their places (a dot and the title). A click opens the note.
import { memo } from "react";
import type { Graph } from "../graph";

const cut = (title: string) => ([...title].length > 18 ? `${[...title].slice(0, 17).join("")}…` : title);

/** Above this many notes only the open note keeps its title on the drawing; the others show it on hover. */
const LABELLED = 40;

const DOTS = ["h-4 w-4 bg-accent", "h-3 w-3 bg-ink", "h-2.5 w-2.5 bg-muted"];

export const GraphSvg = memo(function GraphSvg({ graph, size, label, onOpen, testId }: { graph: Graph; size: number; label: string; onOpen(id: string): void; testId: string }) {
  const at = new Map(graph.nodes.map((node) => [node.id, node]));
  const half = size / 2 + 40;
  const labelled = graph.nodes.length <= LABELLED;
  const place = (value: number) => `${((value + half) / (2 * half)) * 100}%`;
  return (
    <div role="group" aria-label={label} className="relative aspect-square w-full select-none" data-testid={testId}>
      <svg aria-hidden viewBox={`${-half} ${-half} ${half * 2} ${half * 2}`} className="absolute inset-0 h-full w-full text-muted">
        <defs>
          <marker id={`${testId}-arrow`} viewBox="0 0 10 10" refX="18" refY="5" markerWidth="6" markerHeight="6" orient="auto-start-reverse">
            <path d="M 0 0 L 10 5 L 0 10 z" fill="currentColor" />
          </marker>
        </defs>
        {graph.edges.map((edge) => {
          const from = at.get(edge.from);
          const to = at.get(edge.to);
          if (!from || !to) return null;
          return (
            <line
              key={`${edge.from}-${edge.to}-${edge.tag ? "t" : "l"}`}
              x1={from.x}
              y1={from.y}
              x2={to.x}
              y2={to.y}
              stroke="currentColor"
              strokeWidth={1}
              strokeDasharray={edge.tag ? "3 3" : undefined}
              markerEnd={edge.tag ? undefined : `url(#${testId}-arrow)`}
            />
          );
        })}
      </svg>
      {graph.nodes.map((node) => (
        <button
          key={node.id}
          type="button"
          title={node.title}
          aria-label={node.title}
          data-testid="graph-node"
          className="group absolute -translate-x-1/2 -translate-y-1/2 rounded-full p-1.5 text-[10px] leading-tight text-ink hover:bg-page focus:bg-page"
          style={{ left: place(node.x), top: place(node.y) }}
          onClick={() => onOpen(node.id)}
        >
          <span aria-hidden className={`block rounded-full ${DOTS[Math.min(node.depth, 2)]}`} />
          {(labelled || node.depth === 0) && <span className="absolute bottom-full left-1/2 -translate-x-1/2 whitespace-nowrap group-hover:underline">{cut(node.title)}</span>}
        </button>
      ))}
    </div>
  );
});
