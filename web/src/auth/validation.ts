// Field rules shared by the account forms. Passwords are judged as typed (never trimmed),
// names and e-mails after trimming.

const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;
export const NAME_MAX = 100;
export const PASSWORD_MIN = 8;

export function isEmailValid(value: string): boolean {
  return EMAIL.test(value.trim());
}

/** Key of the e-mail field's message, or null when the value is fine. */
export function emailProblem(value: string): "validation.emailRequired" | "validation.emailInvalid" | null {
  if (value.trim() === "") return "validation.emailRequired";
  return isEmailValid(value) ? null : "validation.emailInvalid";
}

export function isNameValid(value: string): boolean {
  const length = [...value.trim()].length;
  return length >= 1 && length <= NAME_MAX;
}

export function nameProblem(value: string): "validation.nameRequired" | "validation.nameTooLong" | null {
  const length = [...value.trim()].length;
  if (length === 0) return "validation.nameRequired";
  return length > NAME_MAX ? "validation.nameTooLong" : null;
}

export function isPasswordLongEnough(value: string): boolean {
  return [...value].length >= PASSWORD_MIN;
}

export function passwordProblem(value: string): "validation.passwordRequired" | "validation.passwordTooShort" | null {
  if (value === "") return "validation.passwordRequired";
  return isPasswordLongEnough(value) ? null : "validation.passwordTooShort";
}

export function confirmProblem(password: string, confirm: string): "validation.confirmRequired" | "validation.passwordMismatch" | null {
  if (confirm === "") return "validation.confirmRequired";
  return confirm === password ? null : "validation.passwordMismatch";
}

export interface OnboardingForm {
  email: string;
  displayName: string;
  password: string;
  confirm: string;
  acknowledged: boolean;
}

export function canCreateAccount(form: OnboardingForm, busy: boolean): boolean {
  return (
    !busy &&
    form.acknowledged &&
    isEmailValid(form.email) &&
    isNameValid(form.displayName) &&
    isPasswordLongEnough(form.password) &&
    form.confirm === form.password
  );
}

export function canLogin(email: string, password: string, busy: boolean): boolean {
  return !busy && isEmailValid(email) && password !== "";
}

export function canRecover(phrase: string, password: string, confirm: string, busy: boolean): boolean {
  return !busy && phrase.trim() !== "" && isPasswordLongEnough(password) && confirm === password;
}

export interface StoredProfile {
  display_name: string;
  email: string;
}

/** What the profile form would send: each field's new value, or null when it is unchanged. */
export function profileChanges(stored: StoredProfile, name: string, email: string): { displayName: string | null; email: string | null } {
  const trimmedName = name.trim();
  const trimmedEmail = email.trim();
  return {
    displayName: trimmedName !== stored.display_name ? trimmedName : null,
    email: trimmedEmail.toLowerCase() !== stored.email ? trimmedEmail : null,
  };
}

export function canSaveProfile(stored: StoredProfile, name: string, email: string, busy: boolean): boolean {
  const changes = profileChanges(stored, name, email);
  if (busy || (changes.displayName === null && changes.email === null)) return false;
  if (changes.displayName !== null && !isNameValid(name)) return false;
  if (changes.email !== null && !isEmailValid(email)) return false;
  return true;
}

export interface PasswordChangeForm {
  oldPassword: string;
  newPassword: string;
  confirm: string;
  acknowledged: boolean;
}

export function newPasswordProblem(
  oldPassword: string,
  newPassword: string,
): "validation.passwordRequired" | "validation.passwordTooShort" | "validation.passwordMustDiffer" | null {
  return passwordProblem(newPassword) ?? (newPassword === oldPassword ? "validation.passwordMustDiffer" : null);
}

export function canChangePassword(form: PasswordChangeForm, busy: boolean): boolean {
  return (
    !busy &&
    form.acknowledged &&
    form.oldPassword !== "" &&
    newPasswordProblem(form.oldPassword, form.newPassword) === null &&
    form.confirm === form.newPassword
  );
}
