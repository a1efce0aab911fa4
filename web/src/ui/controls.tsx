// Small form controls shared by the account screens and the frame, styled once here.
import { Checkbox } from "radix-ui";
import { Check } from "lucide-react";
import { forwardRef, useId, type ButtonHTMLAttributes, type InputHTMLAttributes, type ReactNode, type TextareaHTMLAttributes } from "react";

type Variant = "primary" | "secondary" | "ghost" | "danger";

const VARIANTS: Record<Variant, string> = {
  primary: "bg-accent text-accent-ink hover:opacity-90",
  secondary: "border border-line bg-panel text-ink hover:bg-page",
  ghost: "text-ink hover:bg-page",
  danger: "border border-danger text-danger hover:bg-page",
};

export function Button({ variant = "primary", className = "", ...props }: ButtonHTMLAttributes<HTMLButtonElement> & { variant?: Variant }) {
  return (
    <button
      type="button"
      className={`inline-flex items-center justify-center gap-2 rounded-md px-3 py-2 text-sm font-medium disabled:cursor-not-allowed disabled:opacity-50 ${VARIANTS[variant]} ${className}`}
      {...props}
    />
  );
}

export interface FieldProps extends InputHTMLAttributes<HTMLInputElement> {
  label: string;
  hint?: string;
  problem?: string | null;
}

export const TextField = forwardRef<HTMLInputElement, FieldProps>(function TextField({ label, hint, problem, id, ...props }, ref) {
  const generated = useId();
  const inputId = id ?? generated;
  return (
    <div className="flex flex-col gap-1">
      <label htmlFor={inputId} className="text-sm font-medium">
        {label}
      </label>
      <input
        ref={ref}
        id={inputId}
        aria-invalid={problem ? true : undefined}
        className="rounded-md border border-line bg-panel px-3 py-2 text-sm text-ink outline-none focus:border-accent"
        {...props}
      />
      {hint && <p className="text-xs text-muted">{hint}</p>}
      {problem && (
        <p role="alert" className="text-xs text-danger">
          {problem}
        </p>
      )}
    </div>
  );
});

interface AreaProps extends TextareaHTMLAttributes<HTMLTextAreaElement> {
  label: string;
  hint?: string;
}

export function TextArea({ label, hint, id, ...props }: AreaProps) {
  const generated = useId();
  const areaId = id ?? generated;
  return (
    <div className="flex flex-col gap-1">
      <label htmlFor={areaId} className="text-sm font-medium">
        {label}
      </label>
      <textarea
        id={areaId}
        className="rounded-md border border-line bg-panel px-3 py-2 text-sm text-ink outline-none focus:border-accent"
        {...props}
      />
      {hint && <p className="text-xs text-muted">{hint}</p>}
    </div>
  );
}

export function CheckField({ checked, onChange, children, disabled }: { checked: boolean; onChange(value: boolean): void; children: ReactNode; disabled?: boolean }) {
  const id = useId();
  return (
    <div className="flex items-start gap-2">
      <Checkbox.Root
        id={id}
        checked={checked}
        disabled={disabled}
        onCheckedChange={(value) => onChange(value === true)}
        className="mt-0.5 flex h-4 w-4 shrink-0 items-center justify-center rounded border border-line bg-panel data-[state=checked]:border-accent data-[state=checked]:bg-accent"
      >
        <Checkbox.Indicator>
          <Check className="h-3 w-3 text-accent-ink" />
        </Checkbox.Indicator>
      </Checkbox.Root>
      <label htmlFor={id} className="text-sm">
        {children}
      </label>
    </div>
  );
}

/** A column of fields whose submit (button or Enter) runs `onSubmit` instead of reloading the page. */
export function SubmitForm({ onSubmit, children, className = "flex flex-col gap-4" }: { onSubmit(): Promise<void>; children: ReactNode; className?: string }) {
  return (
    <form
      className={className}
      onSubmit={(event) => {
        event.preventDefault();
        void onSubmit();
      }}
    >
      {children}
    </form>
  );
}

export function Panel({ children, className = "" }: { children: ReactNode; className?: string }) {
  return <section className={`rounded-xl border border-line bg-panel p-6 shadow-sm ${className}`}>{children}</section>;
}
