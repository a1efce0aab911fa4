// Speed of the documents page on a long document: opening 200,000 words with 20 images
// until the editor is painted, and one keystroke until the page says "saved", each against
// the bare command calls that carry the same document, measured in the same run.
//   node tests/e2e/scriva_open.bench.mjs <build-folder>
import { randomBytes } from "node:crypto";
import { join, resolve } from "node:path";
import { crc32, deflateSync } from "node:zlib";
import { launchBrowser, startHarness } from "./harness.mjs";

const RUNS = 5;
const WORDS = 200_000;
const WORDS_PER_PARAGRAPH = 100;
const IMAGES = 20;
const SAVE_DELAY_MS = 800;

process.env.VARELIX_BUILD_DIR = resolve(process.argv[2] ?? join(import.meta.dirname, "../../build"));

/** A 160×160 PNG of noise (about 75 KB): an image the browser really decodes. */
function noisePng() {
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type), data]);
    const out = Buffer.alloc(body.length + 8);
    out.writeUInt32BE(data.length, 0);
    body.copy(out, 4);
    out.writeUInt32BE(crc32(body), body.length + 4);
    return out;
  };
  const side = 160;
  const header = Buffer.alloc(13);
  header.writeUInt32BE(side, 0);
  header.writeUInt32BE(side, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const rows = [];
  for (let y = 0; y < side; y++) rows.push(Buffer.from([0]), randomBytes(side * 3));
  const signature = Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]);
  const png = Buffer.concat([signature, chunk("IHDR", header), chunk("IDAT", deflateSync(Buffer.concat(rows))), chunk("IEND", Buffer.alloc(0))]);
  return `data:image/png;base64,${png.toString("base64")}`;
}

/** The editor's JSON of the long document and its plain text. */
function longDocument() {
  const vocabulary = ["le", "rapport", "trimestre", "analyse", "chiffres", "équipe", "projet", "résultat", "marché", "croissance"];
  const paragraphs = [];
  const lines = [];
  const count = WORDS / WORDS_PER_PARAGRAPH;
  const every = Math.floor(count / IMAGES);
  for (let p = 0; p < count; p++) {
    const words = Array.from({ length: WORDS_PER_PARAGRAPH }, (_, w) => vocabulary[(p * 7 + w * 3) % vocabulary.length]);
    const text = `${p + 1}. ${words.join(" ")}`;
    const content = [{ type: "text", text }];
    if (p % every === every - 1) content.push({ type: "image", attrs: { src: noisePng(), alt: `figure ${p}`, title: null } });
    paragraphs.push({ type: "paragraph", content });
    lines.push(text);
  }
  return { content_json: JSON.stringify({ type: "doc", content: paragraphs }), content_text: lines.join("\n"), last: lines.at(-1) };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const timed = async (work) => {
  const start = performance.now();
  await work();
  return performance.now() - start;
};

const harness = await startHarness();
const browser = await launchBrowser({ locale: "fr-FR", viewport: { width: 1200, height: 900 } });
try {
  const call = async (name, args) => {
    const { body } = await harness.invoke(name, args);
    if (!("ok" in body)) throw new Error(`${name}: ${JSON.stringify(body.err)}`);
    return body.ok;
  };
  await call("cmd_auth_create_user", { email: "bench@example.com", displayName: "Bench", password: "correct horse battery" });
  const document = longDocument();
  const created = await call("cmd_scriva_create_document", { input: { title: "Long", content_json: document.content_json, content_text: document.content_text }, requestId: null });
  const megabytes = (document.content_json.length / 1_048_576).toFixed(1);

  const bareOpen = [];
  const bareSave = [];
  for (let run = 0; run < RUNS; run++) {
    bareOpen.push(await timed(() => call("cmd_scriva_get_document", { id: created.id })));
    bareSave.push(await timed(() => call("cmd_scriva_update_document", { id: created.id, patch: { content_json: document.content_json, content_text: document.content_text } })));
  }

  const page = await browser.context.newPage();
  page.on("crash", () => console.error("page crashed"));
  page.on("pageerror", (error) => console.error("page error", error.message));
  await page.goto(`${harness.url}/?token=${harness.token}`);
  await page.evaluate(() => localStorage.setItem("varelix.lastRoute", "scriva"));
  await page.reload();
  const ourOpen = [];
  const ourSave = [];
  for (let run = 0; run < RUNS; run++) {
    await page.getByTestId("scriva-list").waitFor();
    const entry = page.getByRole("button", { name: "Long", exact: true });
    await entry.waitFor();
    // From the click to the first frame painted with the document's last paragraph in it.
    ourOpen.push(
      await page.evaluate(async (last) => {
        const start = performance.now();
        [...document.querySelectorAll("button")].find((button) => button.textContent === "Long").click();
        for (;;) {
          const editor = document.querySelector('[data-testid="document-editor"]');
          // Earlier runs typed after the last paragraph, so it starts with the generated text.
          if (editor?.lastElementChild?.textContent.startsWith(last)) break;
          if (performance.now() - start > 60_000) throw new Error(`not painted: ${JSON.stringify(editor?.lastElementChild?.textContent?.slice(-40))} vs ${JSON.stringify(last.slice(-40))}`);
          await new Promise((resolve) => setTimeout(resolve, 1));
        }
        await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
        return performance.now() - start;
      }, document.last),
    );
    // One keystroke at the end of the text, from its keydown to the page showing "saved",
    // both seen inside the page so the test driver's polling adds nothing.
    await page.keyboard.press("Control+End");
    await page.evaluate(() => {
      window.benchSaved = new Promise((resolve) => {
        let pressedAt = null;
        document.addEventListener("keydown", () => (pressedAt ??= performance.now()), { capture: true, once: true });
        const status = () => document.querySelector('[data-testid="save-status"]')?.dataset.state;
        let sawSaving = false;
        const observer = new MutationObserver(() => {
          if (status() === "saving") sawSaving = true;
          if (sawSaving && status() === "saved") {
            observer.disconnect();
            resolve(performance.now() - pressedAt);
          }
        });
        observer.observe(document.body, { subtree: true, attributes: true, childList: true, attributeFilter: ["data-state"] });
      });
    });
    await page.keyboard.type("x");
    ourSave.push(await page.evaluate(() => window.benchSaved));
    await page.getByRole("button", { name: "Retour aux documents" }).click();
  }

  const report = (name, ours, bare, allowance = 0) => {
    const ratio = (median(ours) - allowance) / median(bare);
    console.log(`${name}: ours ${median(ours).toFixed(0)} ms, bare command ${median(bare).toFixed(0)} ms, ratio ${ratio.toFixed(2)}${allowance ? ` (after the ${allowance} ms save delay)` : ""}`);
  };
  console.log(`document: ${WORDS} words, ${IMAGES} images, ${megabytes} MiB of content_json; median of ${RUNS} runs`);
  report("open to a painted editor", ourOpen, bareOpen);
  report("keystroke to saved", ourSave, bareSave, SAVE_DELAY_MS);
} finally {
  await browser.close();
  await harness.stop();
}
