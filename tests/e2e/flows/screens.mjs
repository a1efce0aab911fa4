// What the page flows share: photographing screens (each one in the light and the dark theme,
// or once as it stands) into the target's artifacts folder of the suite, and the steps of the
// file exchange flows (opening a file from the explorer or with the program, exporting through
// the save dialog, and reading the files with LibreOffice, headless, as an independent suite).
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { existsSync } from "node:fs";
import { mkdir, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { promisify } from "node:util";
import { launchBrowser, startHarness } from "../harness.mjs";
import { TARGET } from "./target.mjs";

const run = promisify(execFile);

export const theme = (page) => page.evaluate(() => document.documentElement.getAttribute("data-theme"));

/**
 * Photographs the screen in the light and the dark theme, and leaves it light. A modal
 * screen is closed around each theme change (`open` and `close`), as a user would.
 */
export const photographer = (shots) =>
  async function photograph(page, name, { open = async () => {}, close = async () => {} } = {}) {
    await mkdir(shots, { recursive: true });
    const cycle = async () => {
      await close();
      await page.getByTestId("theme-cycle").first().click();
      await open();
    };
    for (let i = 0; i < 3 && (await theme(page)) !== "light"; i++) await cycle();
    assert.equal(await theme(page), "light");
    await page.screenshot({ path: join(shots, `${name}-light.png`), fullPage: true });
    await cycle();
    assert.equal(await theme(page), "dark");
    await page.screenshot({ path: join(shots, `${name}-dark.png`), fullPage: true });
    await cycle();
    assert.equal(await theme(page), "night");
    await cycle();
  };

/** Photographs the screen once, as it stands. */
export const snapshotter = (shots) =>
  async function snapshot(page, name) {
    await mkdir(shots, { recursive: true });
    await page.screenshot({ path: join(shots, `${name}.png`), fullPage: true });
  };

export const toast = (page, text) => page.locator("[data-sonner-toast]").filter({ hasText: text });

/** Waits until no notice is shown, so the next step's notice is the only one. */
export const noToasts = (page) => page.waitForFunction(() => document.querySelectorAll("[data-sonner-toast]").length === 0, null, { timeout: 15_000 });

/** LibreOffice's program, or undefined where it is not installed. */
export const SOFFICE = ["/usr/bin/soffice", "/usr/bin/libreoffice"].find((p) => existsSync(p));

/** Converts `file` with LibreOffice into `format` in `outDir`, with a profile of its own under `work`. */
export async function convert(work, file, format, outDir) {
  const profile = `file://${join(work, "lo-profile")}`;
  await run(SOFFICE, [`-env:UserInstallation=${profile}`, "--headless", "--convert-to", format, "--outdir", outDir, file], { timeout: 120_000 });
}

/** The text LibreOffice prints of `file`: laid out with its white space folded, or as pdftotext reads it (`layout: false`). */
export async function printedText(work, file, { layout = true } = {}) {
  const outDir = join(work, "pdf");
  await convert(work, file, "pdf", outDir);
  const pdf = join(outDir, file.split("/").pop().replace(/\.\w+$/, ".pdf"));
  if (!layout) return (await run("pdftotext", [pdf, "-"])).stdout;
  const { stdout } = await run("pdftotext", ["-layout", pdf, "-"]);
  return stdout.replace(/\s+/g, " ");
}

/**
 * Runs `steps`, which open the page's save dialog and wait until the page says the file is
 * written, and answers the dialog with `target`: in the program window the real dialog is
 * typed into as a user would and the program writes the file; in the harness as `exportTo`.
 */
export async function answerSaveDialog(page, target, steps) {
  if (TARGET !== "window") return exportTo(page, target, steps);
  const visible = async () => (await run("xdotool", ["search", "--onlyvisible", "--name", "."]).catch(() => ({ stdout: "" }))).stdout.trim().split("\n").filter(Boolean);
  const before = new Set(await visible());
  const typed = (async () => {
    // The dialog is the window that appears after the steps.
    let dialog;
    for (const deadline = Date.now() + 30_000; !dialog; await new Promise((r) => setTimeout(r, 200))) {
      if (Date.now() > deadline) throw new Error("no save dialog appeared");
      dialog = (await visible()).find((id) => !before.has(id));
    }
    await run("xdotool", ["windowfocus", "--sync", dialog]);
    await run("xdotool", ["key", "--clearmodifiers", "ctrl+a"]);
    await run("xdotool", ["type", "--delay", "20", target]);
    await run("xdotool", ["key", "Return"]);
  })();
  await Promise.all([typed, steps()]);
}

/**
 * Exports through the page's save dialog, answered with `target`: `steps` click the export and
 * wait for the page to say it is written. The one write, whole or in pieces, must go to
 * `target`, whose bytes are then stored there for an independent reader.
 */
export async function exportTo(page, target, steps) {
  const written = [];
  await page.route(`**/invoke/${encodeURIComponent("plugin:dialog|save")}`, (route) => route.fulfill({ json: { ok: target } }));
  await page.route(`**/invoke/${encodeURIComponent("plugin:fs|write_file")}`, (route) => {
    const piece = route.request().postDataJSON();
    written.push(piece);
    // A pieced write's first piece is answered with the id the later ones name, as the shell does.
    return route.fulfill({ json: { ok: piece.more && piece.write === undefined ? { write: "harness-write" } : null } });
  });
  await steps();
  assert.ok(written.length >= 1);
  const bytes = [];
  let at = 0;
  for (const [i, piece] of written.entries()) {
    assert.equal(piece.path, target);
    assert.equal(Boolean(piece.more), i < written.length - 1);
    if (written.length > 1) {
      assert.equal(piece.offset, at);
      assert.equal(piece.write, i === 0 ? undefined : "harness-write");
    }
    bytes.push(Buffer.from(piece.base64, "base64"));
    at += bytes.at(-1).length;
  }
  await writeFile(target, Buffer.concat(bytes));
  await page.unrouteAll();
}

/** Shows the explorer with `folders` among its own, as the program starts with them. */
export async function showExplorer(page, folders) {
  await page.evaluate((added) => {
    localStorage.setItem("varelix.lastRoute", "foldane");
    localStorage.setItem("varelix.foldane.addedFolders", JSON.stringify(added));
  }, folders);
  await page.reload();
  await page.getByTestId("module-foldane").waitFor();
}

/**
 * Opens `file` of `folder` from the explorer: the folder among the explorer's own, the
 * first-launch question answered (`firstTime`), the folder chosen and the file's row double-clicked (a
 * dispatched event, which the program window's driver has no gesture for).
 */
export async function openFromExplorer(page, folder, file, { firstTime = true } = {}) {
  await showExplorer(page, [folder]);
  // The explorer's welcome shows on its first opening only.
  if (firstTime) await page.getByRole("button", { name: "Continuer" }).click();
  await page.locator(`button[title="${folder}"]`).click();
  const row = `[data-testid="explorer-row"][data-path="${file}"]`;
  await page.locator(row).waitFor();
  await page.evaluate((selector) => {
    const element = document.querySelector(selector);
    const box = element.getBoundingClientRect();
    element.dispatchEvent(new MouseEvent("dblclick", { bubbles: true, cancelable: true, clientX: box.left + 20, clientY: box.top + 10 }));
  }, row);
}

/**
 * Starts the program as if `file` were opened with it, `account` signed up, in the harness
 * and Chromium only (the program window is handed no files); resolves with `{page,
 * invoke(name, args) -> {ok} | {err}, stop()}`, the page showing its first screen.
 */
export async function openWithProgram(file, account) {
  const harness = await startHarness({ files: [file] });
  const browser = await launchBrowser({ locale: "fr-FR", viewport: { width: 1200, height: 900 } });
  const invoke = async (name, args = {}) => (await harness.invoke(name, args)).body;
  try {
    assert.ok((await invoke("cmd_auth_create_user", account)).ok);
    const page = await browser.context.newPage();
    await page.goto(`${harness.url}/?token=${harness.token}`);
    return {
      page,
      invoke,
      async stop() {
        await browser.close();
        await harness.stop();
      },
    };
  } catch (error) {
    await browser.close();
    await harness.stop();
    throw error;
  }
}

/**
 * Answers the page's next native dialogs of `kind` ("open" or "save") with `path` (a list of paths for an open dialog of several files). Chromium's
 * requests are routed; in the program window the message is answered before the shell sees it.
 */
export async function answerDialog(app, kind, path) {
  const command = `plugin:dialog|${kind}`;
  if (TARGET !== "window") {
    await app.page.unroute(`**/invoke/${encodeURIComponent(command)}`);
    await app.page.route(`**/invoke/${encodeURIComponent(command)}`, (route) => route.fulfill({ json: { ok: path } }));
    return;
  }
  await app.page.evaluate(
    ({ command, path }) => {
      // Held from the window, so that the engine keeps handing out this same handler object.
      window.flowInvokeHandler ??= window.webkit.messageHandlers.invoke;
      const handler = window.flowInvokeHandler;
      handler.shellPostMessage ??= handler.postMessage.bind(handler);
      window.flowDialogAnswers = { ...(window.flowDialogAnswers ?? {}), [command]: path };
      handler.postMessage = (message) => (message.cmd in window.flowDialogAnswers ? Promise.resolve({ ok: window.flowDialogAnswers[message.cmd] }) : handler.shellPostMessage(message));
    },
    { command, path },
  );
}
