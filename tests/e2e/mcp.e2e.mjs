// The local assistant endpoint seen from an outside MCP client (the official SDK): it
// connects with the token, lists the tools and calls one; the call reaches the open page
// through "mcp://call" and the page's answer comes back. Refusals happen before any tool.
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import path from "node:path";
import { after, before, describe, it } from "node:test";

import { launchBrowser, repoRoot, request, startHarness, webBundle } from "./harness.mjs";

const webRequire = createRequire(path.join(repoRoot, "web", "package.json"));
const { Client } = webRequire("@modelcontextprotocol/sdk/client/index.js");
const { StreamableHTTPClientTransport } = webRequire("@modelcontextprotocol/sdk/client/streamableHttp.js");

const wordCount = {
  name: "word_count",
  description: "Compte les mots d'un texte.",
  inputSchema: { type: "object", properties: { text: { type: "string" } }, required: ["text"] },
};

async function connectClient(status, token = status.token) {
  const client = new Client({ name: "varelix-e2e", version: "1.0.0" });
  const transport = new StreamableHTTPClientTransport(new URL(status.url), {
    requestInit: { headers: { Authorization: `Bearer ${token}` } },
  });
  await client.connect(transport);
  return client;
}

describe("local MCP endpoint", () => {
  let harness;
  let browser;
  let bridgeBundle;

  before(async () => {
    [harness, browser, bridgeBundle] = await Promise.all([
      startHarness(),
      launchBrowser({ locale: "fr-FR" }),
      webBundle("src/app/mcpBridge.ts", "VarelixMcpBridge"),
    ]);
    const created = await harness.invoke("cmd_auth_create_user", {
      email: "mcp@example.com",
      displayName: "MCP",
      password: "correct horse battery",
    });
    assert.ok(created.body.ok, JSON.stringify(created.body));
  });

  after(async () => {
    await harness?.invoke("cmd_mcp_stop");
    await browser?.close();
    await harness?.stop();
  });

  async function startServer(tools = [wordCount]) {
    const started = await harness.invoke("cmd_mcp_start", { tools });
    assert.ok(started.body.ok, JSON.stringify(started.body));
    return started.body.ok;
  }

  it("serves a tool that a page registers: the call goes through the page and back", async () => {
    const page = await browser.context.newPage();
    // The token page sets the cookie; a page of the same origin without the application
    // then hosts only the bridge and the tool under test.
    await page.goto(`${harness.url}/?token=${harness.token}`);
    await page.goto(`${harness.url}/mcp-e2e`);
    await page.evaluate(bridgeBundle);
    // The event stream must be open before the call is emitted.
    const streamOpen = page.waitForResponse((response) => response.url().endsWith("/events"));
    await page.evaluate(() => {
      const bridge = window.VarelixMcpBridge;
      const count = (args) => `${args.text.trim().split(/\s+/).length} mots`;
      bridge.offerMcpDocument({ owner: "essai", key: "e1", title: "Essai", definitions: [] }, new Map([["word_count", count]]));
      bridge.installMcpBridge();
    });
    await streamOpen;

    const status = await startServer();
    assert.equal(status.url, `http://127.0.0.1:${status.port}/mcp`);
    const client = await connectClient(status);
    try {
      assert.equal(client.getServerVersion().name, "varelix-desktop");
      const listed = await client.listTools();
      assert.deepEqual(
        listed.tools.map((tool) => tool.name),
        ["word_count"],
      );
      assert.equal(listed.tools[0].description, wordCount.description);
      const result = await client.callTool({ name: "word_count", arguments: { text: "un deux trois" } });
      assert.deepEqual(result, { content: [{ type: "text", text: "3 mots" }], isError: false });
      const unknown = await client.callTool({ name: "inconnu", arguments: {} }).catch((error) => error);
      assert.match(String(unknown.message ?? unknown), /Unknown tool/);
    } finally {
      await client.close();
      await page.close();
      await harness.invoke("cmd_mcp_stop");
    }
  });

  it("lets the application frame answer at once when no document is open", async () => {
    const page = await browser.context.newPage();
    const streamOpen = page.waitForResponse((response) => response.url().endsWith("/events"));
    await page.goto(`${harness.url}/?token=${harness.token}`);
    await page.getByTestId("app-frame").waitFor();
    await streamOpen;
    const status = await startServer();
    const client = await connectClient(status);
    try {
      // Well before the client's own limit: nothing waits for a page that is not there.
      const result = await client.callTool({ name: "word_count", arguments: { text: "un" } }, undefined, { timeout: 10_000 });
      const none = "Aucun document n'est ouvert dans VARELIX : ouvrez une présentation ou un PDF pour que ses outils répondent.";
      assert.deepEqual(result, { content: [{ type: "text", text: none }], isError: true });
    } finally {
      await client.close();
      await page.close();
      await harness.invoke("cmd_mcp_stop");
    }
  });

  it("refuses a wrong token, foreign Host or Origin, and closes on stop and logout", async () => {
    const status = await startServer();
    await assert.rejects(connectClient(status, "0".repeat(64)), (error) => error.code === 401);
    const ping = JSON.stringify({ jsonrpc: "2.0", id: 1, method: "ping" });
    const base = {
      port: status.port,
      method: "POST",
      path: "/mcp",
      body: ping,
    };
    const headers = {
      Authorization: `Bearer ${status.token}`,
      "Content-Type": "application/json",
      "Content-Length": Buffer.byteLength(ping),
    };
    assert.equal((await request({ ...base, headers })).status, 200);
    assert.equal((await request({ ...base, headers: { ...headers, Host: `evil.example:${status.port}` } })).status, 403);
    assert.equal((await request({ ...base, headers: { ...headers, Origin: "http://evil.example" } })).status, 403);

    assert.equal((await harness.invoke("cmd_mcp_stop")).body.ok, null);
    await assert.rejects(request({ ...base, headers }), /ECONNREFUSED/);

    const again = await startServer();
    assert.notEqual(again.token, status.token);
    assert.equal((await harness.invoke("cmd_auth_logout")).body.ok, null);
    await assert.rejects(request({ ...base, port: again.port, headers }), /ECONNREFUSED/);
  });
});
