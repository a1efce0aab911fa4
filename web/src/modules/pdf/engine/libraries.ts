// The big libraries, loaded on first use so that the page opens without them.

export const loadPdfLib = () => import("pdf-lib");
export type PdfLib = Awaited<ReturnType<typeof loadPdfLib>>;

export const loadZip = async () => (await import("jszip")).default;
