// Speed of the notes page in a large collection: opening a note that writes 200 links and
// has 200 backlinks, among 50,000 notes, until its backlinks and its neighbourhood are
// painted, against the bare command calls that read the same note and its surroundings,
// measured in the same run.
//   node tests/e2e/notella_open.bench.mjs <build-folder>
import { join, resolve } from "node:path";
import { launchBrowser, startHarness } from "./harness.mjs";

const RUNS = 5;
const NOTES = 50_000;
const LINKS = 200;
const BACKLINKS = 200;
const PARALLEL = 8;

process.env.VARELIX_BUILD_DIR = resolve(process.argv[2] ?? join(import.meta.dirname, "../../build"));

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const timed = async (work) => {
  const start = performance.now();
  await work();
  return performance.now() - start;
};

const harness = await startHarness();
const browser = await launchBrowser({ locale: "fr-FR", viewport: { width: 1400, height: 900 } });
try {
  const call = async (name, args) => {
    const { body } = await harness.invoke(name, args);
    if (!("ok" in body)) throw new Error(`${name}: ${JSON.stringify(body.err)}`);
    return body.ok;
  };
  /** Runs `work(i)` for i in [0, count), PARALLEL at a time. */
  const each = async (count, work) => {
    let next = 0;
    await Promise.all(Array.from({ length: PARALLEL }, async () => {
      while (next < count) await work(next++);
    }));
  };
  await call("cmd_auth_create_user", { email: "bench@example.com", displayName: "Bench", password: "correct horse battery" });

  // The note, its 200 link targets, its 200 backlink sources, and filler up to 50,000.
  const name = (i) => `Note ${String(i).padStart(5, "0")}`;
  const centreText = Array.from({ length: LINKS }, (_, i) => `Voir [[${name(i)}]] pour le point ${i}.`).join("\n");
  const centre = await call("cmd_notella_create_note", { input: { title: "Centre", content_md: centreText, content_text: centreText } });
  await each(NOTES - 1, async (i) => {
    const links = i >= LINKS && i < LINKS + BACKLINKS;
    const text = links ? `Retour vers [[Centre]] depuis la note ${i}.` : `Texte de la note ${i}.`;
    await call("cmd_notella_create_note", { input: { title: name(i), content_md: text, content_text: text } });
  });
  // Saved again now that its targets exist, so its links resolve; pinned, so it heads the list.
  await call("cmd_notella_update_note", { id: centre.id, patch: { content_md: centreText } });
  await call("cmd_notella_set_pinned", { id: centre.id, pinned: true });

  const bare = [];
  for (let run = 0; run < RUNS; run++) {
    bare.push(
      await timed(async () => {
        await call("cmd_notella_get_note", { id: centre.id });
        const [backlinks, neighbours] = await Promise.all([
          call("cmd_notella_list_backlinks", { noteId: centre.id }),
          call("cmd_notella_list_neighbors", { noteId: centre.id, maxDepth: 2 }),
          call("cmd_notella_list_tags_for_note", { noteId: centre.id }),
          call("cmd_notella_list_aliases_for_note", { noteId: centre.id }),
          call("cmd_notella_list_bridges_for_note", { noteId: centre.id }),
        ]);
        if (backlinks.length !== BACKLINKS || neighbours.length !== LINKS + BACKLINKS) throw new Error(`unexpected surroundings: ${backlinks.length} backlinks, ${neighbours.length} neighbours`);
      }),
    );
  }

  const page = await browser.context.newPage();
  page.on("crash", () => console.error("page crashed"));
  page.on("pageerror", (error) => console.error("page error", error.message));
  await page.goto(`${harness.url}/?token=${harness.token}`);
  await page.evaluate(() => localStorage.setItem("varelix.lastRoute", "notella"));
  await page.reload();
  await page.getByRole("button", { name: "Centre", exact: true }).waitFor({ timeout: 120_000 });
  // Let the page finish what it reads when it opens (the aliases the completion offers).
  await new Promise((resolve) => setTimeout(resolve, 5_000));

  const ours = [];
  for (let run = 0; run < RUNS; run++) {
    await page.getByTestId("notella-list").waitFor();
    // From the click to the first frame painted with every backlink and every neighbour.
    ours.push(
      await page.evaluate(
        async ({ backlinks, neighbours }) => {
          const start = performance.now();
          [...document.querySelectorAll("[data-testid=note-entry] button")].find((button) => button.textContent === "Centre").click();
          for (;;) {
            const shownBacklinks = document.querySelectorAll("[data-testid=backlink]").length;
            const shownNodes = document.querySelectorAll("[data-testid=neighbourhood-graph] [data-testid=graph-node]").length;
            if (shownBacklinks === backlinks && shownNodes === neighbours + 1) break;
            if (performance.now() - start > 60_000) throw new Error(`not painted: ${shownBacklinks} backlinks, ${shownNodes} nodes`);
            await new Promise((resolve) => setTimeout(resolve, 1));
          }
          await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
          return performance.now() - start;
        },
        { backlinks: BACKLINKS, neighbours: LINKS + BACKLINKS },
      ),
    );
    await page.getByRole("button", { name: "Retour à la liste" }).click();
    await page.getByTestId("notella-editor").waitFor({ state: "detached" });
  }

  console.log(`collection: ${NOTES} notes; the note writes ${LINKS} links and has ${BACKLINKS} backlinks; median of ${RUNS} runs`);
  const ratio = median(ours) / median(bare);
  console.log(`open to painted backlinks and neighbourhood: ours ${median(ours).toFixed(0)} ms, bare commands ${median(bare).toFixed(0)} ms, ratio ${ratio.toFixed(2)}`);
} finally {
  await browser.close();
  await harness.stop();
}
