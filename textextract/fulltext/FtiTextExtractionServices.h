#pragma once

// Installs the document converter (TFileConverter) and the property-set reader
// (GetOlePropertyList) as the full-text index's text extraction. The program
// calls it at start-up, before any archive is opened; tests and tools that
// index document files call it too.
void InstallFtiTextExtraction();
