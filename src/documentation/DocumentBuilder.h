#pragma once

#include <QString>

// Lays out a Markdown document with the toolkit's own text layout and writes it as a PDF
// of A4 pages. The PDF is written to a temporary file that replaces pdfPath only when
// complete. On failure returns false and sets error to a message naming the file at fault.
bool buildPdfFromMarkdown(const QString& markdownPath, const QString& pdfPath, QString& error);
