// Media types of the presentation files the deck page reads and writes.
export const PPTX_TYPE = "application/vnd.openxmlformats-officedocument.presentationml.presentation";
export const ODP_TYPE = "application/vnd.oasis.opendocument.presentation";
