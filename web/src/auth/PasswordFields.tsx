// The new password and its confirmation, as every account screen asks for them: the same
// labels, hint and autofill purpose; each screen brings its own value, checks and problems.
import { useTranslation } from "react-i18next";
import { TextField, type FieldProps } from "../ui/controls";

type PasswordProps = Omit<FieldProps, "label" | "type" | "autoComplete" | "hint">;

/** `labelKey` names the field: "fields.password" on a first account, "fields.newPassword" elsewhere. */
export function NewPasswordField({
  labelKey = "fields.newPassword",
  ...props
}: PasswordProps & { labelKey?: "fields.password" | "fields.newPassword" }) {
  const { t } = useTranslation("auth");
  return <TextField label={t(labelKey)} type="password" autoComplete="new-password" hint={t("fields.passwordHint")} {...props} />;
}

export function ConfirmPasswordField(props: PasswordProps) {
  const { t } = useTranslation("auth");
  return <TextField label={t("fields.confirm")} type="password" autoComplete="new-password" {...props} />;
}
