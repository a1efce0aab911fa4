// Helpers of the browser tests: start varelix-harness from the build folder with a fresh
// data folder, a free port and a random token; call it over HTTP; launch Debian's Chromium
// through playwright-core (taken from web/node_modules) with a fresh profile.
import { spawn } from "node:child_process";
import { randomBytes } from "node:crypto";
import { mkdtempSync, rmSync } from "node:fs";
import http from "node:http";
import net from "node:net";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

export const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const webRequire = createRequire(path.join(repoRoot, "web", "package.json"));
const { chromium } = webRequire("playwright-core");

export const CHROMIUM = process.env.VARELIX_CHROMIUM ?? "/usr/bin/chromium";

function buildDir() {
  const dir = process.env.VARELIX_BUILD_DIR;
  if (!dir) throw new Error("VARELIX_BUILD_DIR must name the build folder (tests/e2e/run.sh sets it)");
  return dir;
}

/** Starts a harness; `stop()` ends it and removes its data folder, unless the caller gave
 * `dataHome` (kept for a restart). `files` are queued as files named on the program's
 * command line. */
export async function startHarness({ files = [], dataHome: given, fileLimit, options = [] } = {}) {
  const dataHome = given ?? mkdtempSync(path.join(tmpdir(), "varelix-e2e-data-"));
  const token = randomBytes(32).toString("hex");
  const command = [path.join(buildDir(), "varelix-harness"), "--port", "0", "--token", token, ...options, ...files];
  // prlimit execs the harness, so the child's pid stays the harness's own.
  if (fileLimit) command.unshift("prlimit", `--nofile=${fileLimit}`, "--");
  const child = spawn(command[0], command.slice(1), {
    env: { ...process.env, XDG_DATA_HOME: dataHome },
    stdio: ["ignore", "pipe", "pipe"],
  });
  let stderr = "";
  child.stderr.on("data", (chunk) => (stderr += chunk));
  const exited = new Promise((resolve) => child.on("exit", (code, signal) => resolve({ code, signal })));

  const firstLine = await new Promise((resolve, reject) => {
    let stdout = "";
    const timer = setTimeout(() => reject(new Error(`no first line within 20 s; stderr:\n${stderr}`)), 20_000);
    child.stdout.on("data", (chunk) => {
      stdout += chunk;
      const end = stdout.indexOf("\n");
      if (end >= 0) {
        clearTimeout(timer);
        resolve(stdout.slice(0, end));
      }
    });
    exited.then(({ code }) => reject(new Error(`harness exited (${code}) before listening; stderr:\n${stderr}`)));
  });
  const match = /^listening on (http:\/\/127\.0\.0\.1:(\d+))$/.exec(firstLine);
  if (!match) throw new Error(`unexpected first line: ${JSON.stringify(firstLine)}`);
  const [, url, port] = match;

  return {
    url,
    port: Number(port),
    token,
    dataHome,
    firstLine,
    pid: child.pid,
    stderr: () => stderr,
    exited,
    /** POST /invoke/<name> with the bearer token; resolves with {status, body}. */
    invoke(name, args = {}, headers = {}) {
      return request({
        port: Number(port),
        method: "POST",
        path: `/invoke/${encodeURIComponent(name)}`,
        headers: { Authorization: `Bearer ${token}`, "Content-Type": "application/json", ...headers },
        body: JSON.stringify(args),
      });
    },
    async stop() {
      if (child.exitCode === null && child.signalCode === null) child.kill("SIGTERM");
      await exited;
      if (!given) rmSync(dataHome, { recursive: true, force: true });
    },
  };
}

/** One raw HTTP request to 127.0.0.1 (headers such as Host and Origin as given). */
export function request({ port, method = "GET", path: target = "/", headers = {}, body }) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: "127.0.0.1", port, method, path: target, headers }, (res) => {
      let text = "";
      res.setEncoding("utf8");
      res.on("data", (chunk) => (text += chunk));
      res.on("end", () => {
        let json;
        try {
          json = JSON.parse(text);
        } catch {
          json = undefined;
        }
        resolve({ status: res.statusCode, headers: res.headers, text, body: json });
      });
    });
    req.on("error", reject);
    if (body !== undefined) req.write(body);
    req.end();
  });
}

/** A raw TCP connection to 127.0.0.1 that sends `text` (possibly nothing) and resolves
 * `closed` with everything the server wrote once the server closes it. */
export function rawConnection(port, text = "") {
  const socket = net.connect({ host: "127.0.0.1", port });
  let received = "";
  socket.setEncoding("utf8");
  socket.on("data", (chunk) => (received += chunk));
  socket.on("error", () => {});
  const closed = new Promise((resolve) => socket.on("close", () => resolve(received)));
  const connected = new Promise((resolve) => socket.on("connect", resolve));
  if (text) socket.write(text);
  return { socket, closed, connected };
}

/** Debian's Chromium with a fresh profile; `close()` ends it and removes the profile. */
export async function launchBrowser(options = {}) {
  const profile = mkdtempSync(path.join(tmpdir(), "varelix-e2e-profile-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    chromiumSandbox: false,
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--no-first-run",
    ],
    ...options,
  });
  return {
    context,
    async close() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

/** web/src/ipc/transport.ts bundled by Vite into a script that defines window.VarelixTransport. */
export function transportBundle() {
  return webBundle("src/ipc/transport.ts", "VarelixTransport");
}

/** A module of web/ (path relative to web/) bundled by Vite into a script that defines
 * window[name] with the module's exports. */
export async function webBundle(entry, name) {
  const { build } = await import(pathToFileURL(webRequire.resolve("vite")).href);
  const out = await build({
    configFile: false,
    root: path.join(repoRoot, "web"),
    logLevel: "silent",
    build: {
      write: false,
      minify: false,
      lib: {
        entry: path.join(repoRoot, "web", entry),
        formats: ["iife"],
        name,
        fileName: name,
      },
    },
  });
  const result = Array.isArray(out) ? out[0] : out;
  return `${result.output[0].code}\nwindow.${name} = ${name};`;
}
