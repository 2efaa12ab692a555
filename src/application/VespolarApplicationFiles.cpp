/*
 * Builds the file dialog filters and translates between filter texts, four-character kinds and
 * files on disk. The filter texts double as keys: convertSaveFilterToFileType looks them up word
 * for word, and getFileType compares the remembered filter with entries of openFilterList. That
 * remembered filter, gSelectedFileOpenFilter, is shared state, set by getImportFileType and read
 * when a file's kind is worked out. setFileFilterDefaults therefore has to run before the lists
 * are of use. New empty graph windows are put together here too.
 */
#include "application/FileKinds.h"
#include "application/VespolarApplication.h"
#include "framework/DialogButtonSwapper.h"
#include "framework/FourCharCode.h"
#include "framework/WindowManager.h"
#include "graph-commands/GraphDocumentAnalyzer.h"
#include "graph-window/GraphWindow.h"

#include "ui_ImportDialog.h"

#include <QApplication>
#include <QFileInfo>

namespace {

// Positions in openFilterList, counted from 0 with the separators included. Adding, removing or
// moving an entry ahead of them means changing these numbers, or getFileType will take the wrong
// filter for a text one.
constexpr int kTextEditEntry = 1;
constexpr int kOtherTextDataEntry = 8;

} // namespace

void VespolarApplication::setFileFilterDefaults()
{
    const QString separator = QStringLiteral("-");
    openFilterList = {
        tr("All Files") + QStringLiteral(" (*)"),
        tr("Text Edit") + QStringLiteral(" (*.txt *.vptx)"),
        separator,
        QStringLiteral("Vespolar (*.vplx *.vplt *.vpld)"),
        QStringLiteral("KaleidaGraph (*.qda)"),
        QStringLiteral("Igor Experiment (*.pxp)"),
        QStringLiteral("Igor Binary Wave (*.ibw *.bwav)"),
        tr("Axon Text Data") + QStringLiteral(" (*.vplt *.atf *.paf)"),
        tr("Other Text Data") + QStringLiteral(" (*)"),
        separator,
        tr("Vespolar Digitized") + QStringLiteral(" (*.vpld)"),
        QStringLiteral("pClamp ABF (*.da? *.abf)"),
        QStringLiteral("Tecella TLC (*.tlc)"),
        QStringLiteral("MacLab Chart (*)"),
    };
    const QString tabText = tr("Tab-Delimited Text") + QStringLiteral(" ()");
    const QString atfText = tr("Axon Text Format") + QStringLiteral(" ATF ()");
    saveFilterList = {QStringLiteral("Vespolar ()"), QStringLiteral("KaleidaGraph ()"),
                      QStringLiteral("Igor Experiment ()"), tabText, atfText, QStringLiteral("pClamp ABF ()")};
    dataExportFilterList = {QStringLiteral("Vespolar ()"),         QStringLiteral("KaleidaGraph ()"),
                            QStringLiteral("Igor Experiment ()"),  QStringLiteral("Igor Binary Wave ()"),
                            tabText,                               atfText,
                            QStringLiteral("pClamp ABF ()")};
    pictureExportFilterList = {QStringLiteral("Drawing PICT ()"),  QStringLiteral("Illustrator SVG ()"),
                               QStringLiteral("Snapshot PNG ()"),  QStringLiteral("Snapshot JPEG ()"),
                               QStringLiteral("Snapshot BMP ()"),  QStringLiteral("Snapshot PPM ()")};
    tecellaFilter = QStringLiteral("Tecella ()");
    // Linux has no minor-release query; 3 is the answer when it fails.
    osMinorVersion = 3;
}

quint32 VespolarApplication::convertSaveFilterToFileType(const QString& filterText) const
{
    const struct {
        QString text;
        quint32 kind;
    } table[] = {
        {QStringLiteral("Vespolar ()"), fourCharCode("vplx")},
        {QStringLiteral("KaleidaGraph ()"), fourCharCode("QDAT")},
        {QStringLiteral("Igor Experiment ()"), fourCharCode("IGsU")},
        {QStringLiteral("Tecella ()"), fourCharCode("TLC ")},
        {tr("Tab-Delimited Text") + QStringLiteral(" ()"), fourCharCode("vplt")},
        {tr("Axon Text Format") + QStringLiteral(" ATF ()"), fourCharCode("ATF ")},
        {QStringLiteral("pClamp ABF ()"), fourCharCode("ABF ")},
        {QStringLiteral("Igor Binary Wave ()"), fourCharCode("BWAV")},
        {QStringLiteral("Illustrator SVG ()"), fourCharCode("SVG ")},
        {QStringLiteral("Drawing PICT ()"), fourCharCode("PICT")},
        {QStringLiteral("Snapshot PNG ()"), fourCharCode("PNG ")},
        {QStringLiteral("Snapshot JPEG ()"), fourCharCode("JPEG")},
        {QStringLiteral("Snapshot BMP ()"), fourCharCode("BMP ")},
        {QStringLiteral("Snapshot PPM ()"), fourCharCode("PPM ")},
    };
    for (const auto& entry : table) {
        if (entry.text == filterText)
            return entry.kind;
    }
    return fourCharCode("????");
}

bool VespolarApplication::isGraphType(unsigned int kind)
{
    // Letter case counts, so 'VpLT' and 'vplt' are separate kinds and each needs its entry.
    static constexpr quint32 graphKinds[] = {
        fourCharCode("ATF "), fourCharCode("VpLT"), fourCharCode("VpLr"), fourCharCode("BWAV"),
        fourCharCode("IGsU"), fourCharCode("QDAT"), fourCharCode("RBIN"), fourCharCode("TLC "),
        fourCharCode("vplt"), fourCharCode("vplx"), fourCharCode("txt "),
    };
    for (const quint32 graphKind : graphKinds) {
        if (kind == graphKind)
            return true;
    }
    // Every digitized kind is a graph kind as well: 'ABF ' is not in the list above but is
    // accepted here. A new digitized kind therefore belongs in isDigitizedType alone.
    return isDigitizedType(kind);
}

QWidget* VespolarApplication::newEmptyGraphWindow(const QString& name)
{
    // The document is made first, so that a failure here leaves no window behind.
    GraphDocumentAnalyzer* document = newGraphDocument();
    if (!document)
        return nullptr;
    GraphWindow* window = createGraphWindow(name);
    if (!window) {
        // No window has been given the document yet, so it must be deleted here or it would leak.
        delete document;
        return nullptr;
    }
    // The window gets its document before it is initialized, and is shown last, once its caption,
    // label and menus are in place. The name serves as file name, caption and label alike.
    window->setDocument(document);
    window->initializeGraphWindow(QFileInfo(name));
    window->setCaption(name);
    window->setFileNameLabelText(name);
    window->createMenus();
    window->show();
    return window;
}

bool VespolarApplication::isDigitizedType(unsigned int kind)
{
    static constexpr quint32 digitizedKinds[] = {
        fourCharCode("ABF "), fourCharCode("VpDT"), fourCharCode("VpLD"), fourCharCode("BINA"),
        fourCharCode("CRec"), fourCharCode("vpld"), fourCharCode("pBIN"),
    };
    for (const quint32 digitizedKind : digitizedKinds) {
        if (kind == digitizedKind)
            return true;
    }
    return false;
}

bool VespolarApplication::hasPClampExtension(const QFileInfo& file) const
{
    return FileKinds::hasPClampExtension(file);
}

unsigned int VespolarApplication::getOS9FileType(QFileInfo& file)
{
    return FileKinds::kindFromMacType(file);
}

unsigned int VespolarApplication::getFileType(QFileInfo& file)
{
    // A nonzero kind from the Mac type settles the matter, and neither the name, the content nor
    // the remembered filter is looked at. Zero means no such type was found.
    if (const unsigned int kind = getOS9FileType(file))
        return kind;
    // An entry of a list not yet built must not match an empty remembered filter.
    const auto remembered = [this](int entry) {
        return entry < openFilterList.size() && gSelectedFileOpenFilter == openFilterList[entry];
    };
    // Just the two text filters are told apart. With "KaleidaGraph (*.qda)" remembered, for
    // instance, the filter stays Other.
    FileKinds::RememberedFilter filter = FileKinds::RememberedFilter::Other;
    if (remembered(kOtherTextDataEntry))
        filter = FileKinds::RememberedFilter::OtherTextData;
    else if (remembered(kTextEditEntry))
        filter = FileKinds::RememberedFilter::TextEdit;
    return FileKinds::kindFromNameAndContent(file, filter);
}

bool VespolarApplication::fileExists(QString& name)
{
    // An open window with this title counts as an existing file, even when nothing of that name is
    // on disk.
    if (getWindowNumberFromTitle(name) > 0 || QFileInfo::exists(name))
        return true;
    // A name typed without its extension is found too: "cell1" exists when "cell1.vplx" does. The
    // extension is appended, never exchanged, so "cell1.txt" is tried as "cell1.txt.vplx".
    for (const char* extension : {".vptx", ".vplx", ".vpld", ".vplt"}) {
        if (QFileInfo::exists(name + QLatin1String(extension)))
            return true;
    }
    return false;
}

QStringList VespolarApplication::importFilterTexts() const
{
    // Calling an empty std::function throws, so the source is tested first.
    return importFilterSource ? importFilterSource() : QStringList();
}

bool VespolarApplication::getImportFileType()
{
    // Both lists are copied once and used for the items, the preselection and the choice. The
    // chosen index would point at the wrong entry if the lists changed while the dialog was open.
    const QStringList openFilters = openFilterList;
    const QStringList importFilters = importFilterTexts();

    // A framed dialog over the window the command came from: without a frame and a parent
    // the window system places the dialog, and its list, where it likes.
    QWidget* parent = QApplication::activeWindow();
    // With no active window, the front window's top-level window becomes the parent. If there is
    // none either, the dialog opens without a parent.
    if (!parent && gWindowManager)
        if (QWidget* front = gWindowManager->getFrontWindow())
            parent = front->window();
    QDialog dialog(parent);
    Ui::ImportDialog form;
    form.setupUi(&dialog);
    dialog.setModal(true);
    DialogButtonSwapper().swapButtonsInDialog(&dialog);
    // The list drops below the box rather than laying the chosen line over it, which pushes
    // a long list off towards the top of the screen.
    form.importFormatCombo->setStyleSheet(QStringLiteral("combobox-popup: 0;"));
    form.importFormatCombo->addItems(FileKinds::importDialogItems(openFilters, importFilters));
    form.importFormatCombo->setCurrentIndex(
        FileKinds::importDialogPreselection(openFilters, importFilters, gSelectedFileOpenFilter));

    // Stays set until the dialog has closed and the waiting updates have been handled, and is
    // cleared before either return.
    dialogShowing = true;
    dialog.adjustSize();
    // Stays empty on Cancel, which leaves the remembered filter as it was.
    std::optional<QString> choice;
    if (dialog.exec() == QDialog::Accepted)
        choice = FileKinds::importDialogChoice(form.importFormatCombo->currentIndex(), openFilters, importFilters);
    processUpdateEvents(1000);
    dialogShowing = false;

    if (!choice)
        return false;
    // From here on getFileType judges files by this filter, and the next import dialog uses it for
    // its preselection.
    gSelectedFileOpenFilter = *choice;
    return true;
}
