// Speed of the presentations page: opening a deck of 200 slides until its canvas and rail
// are painted, and one edit of a 20 MB deck (images inline) until the page says "saved",
// each against the bare command calls that carry the same deck, measured in the same run.
//   node tests/e2e/deckaro_open.bench.mjs <build-folder>
import { randomBytes } from "node:crypto";
import { join, resolve } from "node:path";
import { launchBrowser, startHarness } from "./harness.mjs";

const RUNS = 5;
const SLIDES = 200;
const BIG_BYTES = 20 * 1_048_576;
const SAVE_DELAY_MS = 800;

process.env.VARELIX_BUILD_DIR = resolve(process.argv[2] ?? join(import.meta.dirname, "../../build"));

const paragraph = (text) => ({ type: "paragraph", content: [{ type: "text", text }] });
const textBox = (id, role, x, y, w, h, text) => ({ id, layerId: "contenu", kind: "text", role, x, y, w, h, doc: { type: "doc", content: [paragraph(text)] } });

/** A deck of `count` slides, each with a title, a body, a shape and a chart. */
function deck(count) {
  const slides = Array.from({ length: count }, (_, i) => ({
    id: `s${i}`,
    layout: "titleContent",
    notes: `Notes ${i}`,
    elements: [
      textBox(`t${i}`, "title", 90, 65, 1100, 115, `Diapositive ${i + 1}`),
      textBox(`b${i}`, "body", 90, 202, 600, 446, "Un point, puis un autre, puis un troisième."),
      { id: `f${i}`, layerId: "contenu", kind: "shape", shape: "star", x: 760, y: 220, w: 200, h: 200, fill: "@accent", stroke: null },
      { id: `c${i}`, layerId: "contenu", kind: "chart", chart: "bar", x: 720, y: 440, w: 470, h: 220, cells: [["", "A", "B"], ["T1", "3", "4"], ["T2", "5", "2"]], legend: true, sizePt: 12 },
    ],
  }));
  return { version: 1, size: { w: 1280, h: 720 }, layers: [{ id: "contenu", name: "Contenu" }], shared: [], slides };
}

/** A deck of about 20 MB: 40 slides, each with its own picture of random bytes. */
function bigDeck() {
  const perSlide = Math.floor(BIG_BYTES / 40);
  const image = () => `data:image/png;base64,${randomBytes(Math.floor((perSlide * 3) / 4)).toString("base64")}`;
  const made = deck(40);
  made.slides.forEach((s, i) => s.elements.push({ id: `i${i}`, layerId: "contenu", kind: "image", x: 980, y: 220, w: 200, h: 200, src: image(), fit: "contain" }));
  return made;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const timed = async (work) => {
  const start = performance.now();
  await work();
  return performance.now() - start;
};

const harness = await startHarness();
const browser = await launchBrowser({ locale: "fr-FR", viewport: { width: 1280, height: 900 } });
try {
  const call = async (name, args) => {
    const { body } = await harness.invoke(name, args);
    if (!("ok" in body)) throw new Error(`${name}: ${JSON.stringify(body.err)}`);
    return body.ok;
  };
  await call("cmd_auth_create_user", { email: "bench@example.com", displayName: "Bench", password: "correct horse battery" });
  const longText = JSON.stringify(deck(SLIDES));
  const bigText = JSON.stringify(bigDeck());
  const long = await call("cmd_deckaro_create_deck", { input: { name: "Longue", deck_json: longText } });
  const big = await call("cmd_deckaro_create_deck", { input: { name: "Lourde", deck_json: bigText } });

  const bareOpen = [];
  const bareSave = [];
  for (let run = 0; run < RUNS; run++) {
    bareOpen.push(await timed(() => call("cmd_deckaro_get_deck", { id: long.id })));
    bareSave.push(await timed(() => call("cmd_deckaro_update_deck", { id: big.id, patch: { deck_json: bigText } })));
  }

  const page = await browser.context.newPage();
  page.on("pageerror", (error) => console.error("page error", error.message));
  await page.goto(`${harness.url}/?token=${harness.token}`);
  await page.evaluate(() => localStorage.setItem("varelix.lastRoute", "deckaro"));
  await page.reload();
  const ourOpen = [];
  const ourSave = [];
  const back = () => page.getByRole("button", { name: "Toutes les présentations" }).click();
  for (let run = 0; run < RUNS; run++) {
    await page.getByTestId("deck-list").waitFor();
    await page.getByRole("button", { name: /^Longue/ }).waitFor();
    // From the click to the frame painted with the last thumbnail and the first slide's title.
    ourOpen.push(
      await page.evaluate(async (count) => {
        const start = performance.now();
        [...document.querySelectorAll("button")].find((b) => b.textContent.startsWith("Longue")).click();
        for (;;) {
          const thumbs = document.querySelectorAll('[data-testid="slide-thumb"] [data-testid="slide-view"]');
          const canvas = document.querySelector('[data-testid="deck-canvas"]');
          if (thumbs.length === count && canvas?.textContent.includes("Diapositive 1")) break;
          if (performance.now() - start > 60_000) throw new Error("not painted");
          await new Promise((resolve) => setTimeout(resolve, 1));
        }
        await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
        return performance.now() - start;
      }, SLIDES),
    );
    await back();
    await page.getByRole("button", { name: /^Lourde/ }).click();
    await page.getByTestId("deck-editor").waitFor();
    // One edit (a new slide) from the click to the page showing "saved", seen inside the page.
    ourSave.push(
      await page.evaluate(async () => {
        const state = () => document.querySelector('[data-testid="save-status"]')?.dataset.state;
        const start = performance.now();
        [...document.querySelectorAll("button")].find((b) => b.textContent === "Nouvelle diapositive").click();
        let sawSaving = false;
        for (;;) {
          if (state() === "saving") sawSaving = true;
          if (sawSaving && state() === "saved") break;
          if (performance.now() - start > 60_000) throw new Error("never saved");
          await new Promise((resolve) => setTimeout(resolve, 1));
        }
        return performance.now() - start;
      }),
    );
    await back();
  }

  const report = (name, ours, bare, allowance = 0) => {
    const ratio = (median(ours) - allowance) / median(bare);
    console.log(`${name}: ours ${median(ours).toFixed(0)} ms, bare command ${median(bare).toFixed(0)} ms, ratio ${ratio.toFixed(2)}${allowance ? ` (after the ${allowance} ms save delay)` : ""}`);
  };
  console.log(`decks: ${SLIDES} slides (${(longText.length / 1024).toFixed(0)} KiB), ${(bigText.length / 1_048_576).toFixed(1)} MiB with images; median of ${RUNS} runs`);
  report("open 200 slides to a painted editor", ourOpen, bareOpen);
  report("edit of the 20 MB deck to saved", ourSave, bareSave, SAVE_DELAY_MS);
} finally {
  await browser.close();
  await harness.stop();
}
