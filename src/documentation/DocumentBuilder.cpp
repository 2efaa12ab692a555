/*
 * Converts one Markdown file to a PDF in a single pass. The input is read whole and checked before
 * the output is opened, so an unreadable or blank input leaves the target untouched. Each failure
 * fills the caller's error text and returns false.
 */
#include "documentation/DocumentBuilder.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>

namespace {

// The first level-one heading, without its marker, or the file's base name.
QString titleOf(const QString& markdown, const QString& path)
{
    for (const QString& line : markdown.split(QLatin1Char('\n'))) {
        // "## Part" does not match, because its second character is not a space; "# Guide" gives
        // "Guide".
        if (line.startsWith(QLatin1String("# ")))
            return line.mid(2).trimmed();
    }
    return QFileInfo(path).completeBaseName();
}

} // namespace

bool buildPdfFromMarkdown(const QString& markdownPath, const QString& pdfPath, QString& error)
{
    QFile input(markdownPath);
    if (!input.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Could not read '%1': %2").arg(markdownPath, input.errorString());
        return false;
    }
    const QString markdown = QString::fromUtf8(input.readAll());
    if (markdown.trimmed().isEmpty()) {
        error = QStringLiteral("'%1' is empty").arg(markdownPath);
        return false;
    }

    QSaveFile output(pdfPath);
    if (!output.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("Could not write '%1': %2").arg(pdfPath, output.errorString());
        return false;
    }
    {
        // The inner scope destroys the writer before commit() closes the device it writes to.
        QPdfWriter writer(&output);
        writer.setTitle(titleOf(markdown, markdownPath));
        writer.setCreator(QStringLiteral("Vespolar"));
        writer.setResolution(300);
        // Margins run left, top, right, bottom, so the writer can paint on 170 x 261 mm of the 210
        // x 297 mm page.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(20, 18, 20, 18), QPageLayout::Millimeter));

        QTextDocument document;
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(10.5);
        document.setDefaultFont(font);
        document.setMarkdown(markdown);
        document.print(&writer);
    }
    // Write errors met during printing surface here as well, since commit() then refuses to
    // replace the target.
    if (!output.commit()) {
        error = QStringLiteral("Could not write '%1': %2").arg(pdfPath, output.errorString());
        return false;
    }
    return true;
}
