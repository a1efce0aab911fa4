// The document view's slides as Markdown: one "# title" block per slide, slides between rules.
import { sectionTitle, type DocumentNode, type DocumentSection, type TextRun } from "./documentNodes";

const MARKDOWN_SPECIALS = /[\\`*_{}[\]()#+\-.!]/g;
export const escapeMarkdown = (text: string) => text.replace(MARKDOWN_SPECIALS, (c) => `\\${c}`);

function runMarkdown(run: TextRun): string {
  let text = run.code ? `\`${run.text}\`` : escapeMarkdown(run.text);
  if (run.strike) text = `~~${text}~~`;
  if (run.bold && run.italic) text = `***${text}***`;
  else if (run.italic) text = `*${text}*`;
  else if (run.bold) text = `**${text}**`;
  return run.link ? `[${text}](${run.link})` : text;
}

const runsMarkdown = (runs: readonly TextRun[]) => runs.map(runMarkdown).join("");

function nodeMarkdown(node: DocumentNode): string {
  switch (node.kind) {
    case "heading":
      return `${"#".repeat(node.level)} ${runsMarkdown(node.runs)}`;
    case "paragraph":
      return runsMarkdown(node.runs);
    case "list":
      return node.items
        .map((item, i) => {
          const marker = node.ordered ? `${i + 1}. ` : "- ";
          return marker + item.map(nodeMarkdown).join("\n").split("\n").join("\n   ");
        })
        .join("\n");
    case "image":
      return `![${node.alt ?? ""}](${node.src})`;
    case "quote":
      return `> ${runsMarkdown(node.runs)}`;
    case "code":
      return `\`\`\`${node.language ?? ""}\n${node.text}\n\`\`\``;
    case "table": {
      if (node.rows.length === 0) return "";
      const columns = Math.max(...node.rows.map((r) => r.length));
      const line = (cells: readonly string[]) => `| ${Array.from({ length: columns }, (_, i) => cells[i] ?? "").join(" | ")} |`;
      const [header, ...rest] = node.rows.map((row) => row.map((cell) => runsMarkdown(cell).replace(/\|/g, "\\|").replace(/\n/g, " ")));
      return [line(header), line(Array.from({ length: columns }, () => "---")), ...rest.map(line)].join("\n");
    }
    case "hr":
      return "---";
    case "pageBreak":
      return "\n<!-- pagebreak -->\n\n---";
  }
}

export const slideTitle = (section: DocumentSection, index: number) => sectionTitle(section, index, "Slide {n}");

export function slidesToMarkdown(sections: readonly DocumentSection[]): string {
  return sections
    .map((section, i) => {
      return [`# ${slideTitle(section, i)}`, ...section.content.map(nodeMarkdown)].join("\n\n");
    })
    .join("\n\n---\n\n");
}
