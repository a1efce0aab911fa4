// A module whose page is not written yet: it shows the module's name and nothing else.
import { useTranslation } from "react-i18next";
import type { Route } from "../app/routes";

export default function ModuleNamePage({ route }: { route: Route }) {
  const { t } = useTranslation("shell");
  return (
    <h1 className="m-8 text-2xl font-semibold" data-testid={`module-${route}`}>
      {t(`routes.${route}`)}
    </h1>
  );
}
