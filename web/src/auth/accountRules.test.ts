import { describe, expect, it } from "vitest";
import {
  canChangePassword,
  canCreateAccount,
  canLogin,
  canRecover,
  canSaveProfile,
  isEmailValid,
  nameProblem,
  profileChanges,
} from "./validation";
import { CREATE_ERRORS, loginErrorText, PASSWORD_CHANGE_ERRORS, RECOVERY_ERRORS, screenErrorText } from "./errorText";

const form = { email: "alice@example.com", displayName: "Alice", password: "12345678", confirm: "12345678", acknowledged: true };

describe("account forms", () => {
  it("keeps every submit disabled with a 7-character password, and accepts 8 spaces", () => {
    const seven = "1234567";
    expect(canCreateAccount({ ...form, password: seven, confirm: seven }, false)).toBe(false);
    expect(canRecover("abandon ability", seven, seven, false)).toBe(false);
    expect(canChangePassword({ oldPassword: "old-secret", newPassword: seven, confirm: seven, acknowledged: true }, false)).toBe(false);
    const spaces = "        ";
    expect(canCreateAccount({ ...form, password: spaces, confirm: spaces }, false)).toBe(true);
    expect(canRecover("abandon ability", spaces, spaces, false)).toBe(true);
  });

  it("creation needs the acknowledgement, a matching confirmation and no running request", () => {
    expect(canCreateAccount(form, false)).toBe(true);
    expect(canCreateAccount({ ...form, acknowledged: false }, false)).toBe(false);
    expect(canCreateAccount({ ...form, confirm: "12345679" }, false)).toBe(false);
    expect(canCreateAccount(form, true)).toBe(false);
    expect(canCreateAccount({ ...form, displayName: "x".repeat(101) }, false)).toBe(false);
    expect(nameProblem("   ")).toBe("validation.nameRequired");
  });

  it.each([
    ["  alice@example.com ", true],
    ["a@b.c", true],
    ["alice@example", false],
    ["alice @example.com", false],
    ["@example.com", false],
    ["alice@@example.com", false],
  ])("e-mail %j valid: %s", (email, valid) => {
    expect(isEmailValid(email)).toBe(valid);
    expect(canLogin(email, "x", false)).toBe(valid);
  });

  it("a new password equal to the old one is refused", () => {
    expect(canChangePassword({ oldPassword: "same-pass", newPassword: "same-pass", confirm: "same-pass", acknowledged: true }, false)).toBe(false);
    expect(canChangePassword({ oldPassword: "old-pass1", newPassword: "new-pass1", confirm: "new-pass1", acknowledged: true }, false)).toBe(true);
  });
});

describe("profile changes", () => {
  const stored = { display_name: "Alice", email: "alice@example.com" };
  it("letter case or spaces around the stored e-mail are no change", () => {
    expect(profileChanges(stored, " Alice ", "  ALICE@Example.com ")).toEqual({ displayName: null, email: null });
    expect(canSaveProfile(stored, "Alice", "Alice@Example.com", false)).toBe(false);
  });
  it("sends only what changed, trimmed, and refuses an invalid changed field", () => {
    expect(profileChanges(stored, " Alicia ", "alice@example.com")).toEqual({ displayName: "Alicia", email: null });
    expect(profileChanges(stored, "Alice", " New@Example.com ")).toEqual({ displayName: null, email: "New@Example.com" });
    expect(canSaveProfile(stored, "Alice", "not-an-email", false)).toBe(false);
    expect(canSaveProfile(stored, "Alicia", "alice@example.com", true)).toBe(false);
  });
});

describe("screen error texts", () => {
  it("a wrong password and an unknown e-mail read the same", () => {
    const a = loginErrorText({ kind: "InvalidCredentials" });
    const b = loginErrorText({ kind: "UserNotFound" });
    expect(a).toEqual({ key: "errors.invalidCredentials" });
    expect(b).toEqual({ key: "errors.userNotFound" });
  });

  it("SCHEMA_NEWER in the message wins whatever the kind", () => {
    for (const kind of ["Database", "Internal", "Io"]) {
      expect(loginErrorText({ kind, message: "SCHEMA_NEWER: base en version 42, ce programme connaît 41" })).toEqual({ key: "errors.newerDatabase" });
    }
  });

  it.each([
    [{ kind: "EmailAlreadyExists" }, CREATE_ERRORS, { key: "errors.emailAlreadyExists" }],
    [{ kind: "Rng", message: "getrandom" }, CREATE_ERRORS, { key: "errors.cryptoError" }],
    [{ kind: "InvalidInput", message: "Nom obligatoire" }, CREATE_ERRORS, { text: "Nom obligatoire" }],
    [{ kind: "InvalidInput" }, CREATE_ERRORS, { key: "generic" }],
    [{ kind: "SessionRequired" }, CREATE_ERRORS, { key: "generic" }],
    [{ kind: "EnvelopeAuthFailed" }, RECOVERY_ERRORS, { key: "recovery.errors.invalidPhrase" }],
    [{ kind: "EnvelopeCrypto", message: "x" }, RECOVERY_ERRORS, { key: "errors.cryptoError" }],
    [{ kind: "Internal", message: "x" }, RECOVERY_ERRORS, { key: "errors.connectionError" }],
    [{ kind: "InvalidCredentials" }, PASSWORD_CHANGE_ERRORS, { key: "errors.oldPasswordIncorrect" }],
    ["Invalid args `email` for command `cmd_auth_login`", CREATE_ERRORS, { text: "Invalid args `email` for command `cmd_auth_login`" }],
    [new Error("Load failed"), CREATE_ERRORS, { text: "Load failed" }],
    [undefined, CREATE_ERRORS, { key: "generic" }],
  ])("%j", (error, table, text) => {
    expect(screenErrorText(error, table, "generic")).toEqual(text);
  });
});
