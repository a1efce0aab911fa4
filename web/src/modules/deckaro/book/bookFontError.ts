// Apart from the PDF book's code, so that the view can tell this failure without loading the
// font library, which decodes its tables as soon as it is loaded.

/** A font the book needs could not be read or embedded; `file` names it. */
export class BookFontError extends Error {
  constructor(readonly file: string) {
    super(`font ${file}`);
  }
}
