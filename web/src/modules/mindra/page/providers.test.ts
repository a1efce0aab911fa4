import { describe, expect, it } from "vitest";
import { composeProviders, readProviders, type ProvidersForm } from "./providers";

const form = (changes: Partial<ProvidersForm> = {}): ProvidersForm => ({
  localUrl: "http://localhost:11434",
  localModel: "qwen",
  cloudProvider: "anthropic",
  cloudModel: "",
  cloudBaseUrl: "",
  ...changes,
});

describe("provider configuration", () => {
  it("reads the defaults from nothing, a broken text or a list", () => {
    for (const stored of [null, "", "{", "[1]", '"x"']) {
      expect(readProviders(stored)).toEqual({ localUrl: "http://localhost:11434", localModel: "", cloudProvider: "anthropic", cloudModel: "", cloudBaseUrl: "" });
    }
  });

  it("reads the provider the back end would pick, in its fixed order", () => {
    const stored = JSON.stringify({ openai_compatible: { model: "m", base_url: "https://x/v1" }, openrouter: { model: "r" } });
    expect(readProviders(stored)).toMatchObject({ cloudProvider: "openrouter", cloudModel: "r", cloudBaseUrl: "" });
  });

  it("keeps what the back end does not read and leaves one cloud provider", () => {
    const stored = JSON.stringify({ theme: "x", ollama: { base_url: "http://a", keep: 1 }, anthropic: { model: "c" } });
    const composed = JSON.parse(
      composeProviders(stored, form({ localUrl: " http://127.0.0.1:9 ", cloudProvider: "openai_compatible", cloudModel: " mistral ", cloudBaseUrl: " https://h/v1 " })),
    );
    expect(composed).toEqual({
      theme: "x",
      ollama: { base_url: "http://127.0.0.1:9", model: "qwen", keep: 1 },
      openai_compatible: { model: "mistral", base_url: "https://h/v1" },
    });
    expect(readProviders(JSON.stringify(composed))).toMatchObject({ cloudProvider: "openai_compatible", cloudModel: "mistral" });
  });

  it("drops the compatible server's address from another provider", () => {
    const stored = JSON.stringify({ openrouter: { model: "r", base_url: "https://old", extra: true } });
    expect(JSON.parse(composeProviders(stored, form({ cloudProvider: "openrouter", cloudModel: "r2" }))).openrouter).toEqual({ model: "r2", extra: true });
  });
});
