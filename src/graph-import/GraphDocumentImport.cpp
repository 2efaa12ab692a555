/*
 * Dispatches a document's reading and writing by its four-character kind: one table maps kinds to
 * reader methods, another to writer methods, and the entries for native kinds lead on to the base
 * class. A kind without a reader also goes to the base, while one without a writer gives
 * kNoWriterForKind. While a reader runs, its alerts collect in a list shared by the whole file;
 * readData shows them afterwards, when the result and the cause of a failure are known and can be
 * put in front of the text. A reader must therefore set readFailureCause before it returns.
 */
#include "graph-import/GraphDocumentImport.h"

#include "data/CurrentWarningHandler.h"
#include "framework/WindowManagerApplication.h"
#include "graph-import/tlc/TecellaImport.h"

#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <utility>

namespace {

using Reader = int (GraphDocumentImport::*)(QFile&);
using Writer = int (GraphDocumentImport::*)(QFileDevice&);

// One row of the reading table. showsOwnAlert keeps readData from adding an AlertDialog message to
// one the reader has already given.
struct ReaderEntry {
    quint32 kind;
    Reader read;        // null: not readable yet, read as an unknown kind
    bool showsOwnAlert; // the reader shows its failure itself
};

struct WriterEntry {
    quint32 kind;
    Writer write; // null: not writable yet, written as an unknown kind
};

} // namespace

// Every kind the program knows. A format's reader and writer go in here.
static const ReaderEntry kReaders[] = {
    {fourCharCode("vplx"), &GraphDocumentImport::readNativeGraph, true},
    {fourCharCode("vpld"), &GraphDocumentImport::readNativeGraph, true},
    {fourCharCode("VpLr"), &GraphDocumentImport::readNativeGraph, true},
    {fourCharCode("VpLD"), &GraphDocumentImport::readNativeGraph, true},
    {fourCharCode("ATF "), &GraphDocumentImport::readVespolarTabText, false},
    {fourCharCode("VpLT"), &GraphDocumentImport::readVespolarTabText, false},
    {fourCharCode("vplt"), &GraphDocumentImport::readVespolarTabText, false},
    {fourCharCode("TEXT"), &GraphDocumentImport::readTabText, false},
    {fourCharCode("txt "), &GraphDocumentImport::readTabText, false},
    {fourCharCode("BWAV"), &GraphDocumentImport::readIgorBinaryWave, false},
    {fourCharCode("IGsU"), &GraphDocumentImport::readIgorExperiment, false},
    {fourCharCode("QDAT"), &GraphDocumentImport::readKaleidaGraph, false},
    {fourCharCode("RBIN"), &GraphDocumentImport::readSetup2, false},
    {fourCharCode("ABF "), &GraphDocumentImport::readABF, false},
    {fourCharCode("CRec"), &GraphDocumentImport::readChartFile, false},
    {fourCharCode("TLC "), &GraphDocumentImport::readTecellaFile, false},
};

// A kind missing here, such as 'BWAV' or 'RBIN', makes writeData return kNoWriterForKind.
static const WriterEntry kWriters[] = {
    {fourCharCode("vplx"), &GraphDocumentImport::writeNativeGraph},
    {fourCharCode("vpld"), &GraphDocumentImport::writeNativeGraph},
    {fourCharCode("VpLr"), &GraphDocumentImport::writeNativeGraph},
    {fourCharCode("VpLD"), &GraphDocumentImport::writeNativeGraph},
    {fourCharCode("VpLT"), &GraphDocumentImport::writeNativeGraph},
    {fourCharCode("ATF "), &GraphDocumentImport::writeVespolarTabText},
    {fourCharCode("vplt"), &GraphDocumentImport::writeVespolarTabText},
    {fourCharCode("IGsU"), &GraphDocumentImport::writeIgorExperiment},
    {fourCharCode("QDAT"), &GraphDocumentImport::writeKaleidaGraph},
    {fourCharCode("ABF "), &GraphDocumentImport::writeABF},
    {fourCharCode("TLC "), &GraphDocumentImport::writeTecellaFile},
};

namespace {

// The alerts a reader shows while it reads, held until its result is known.
QList<std::pair<QString, QString>> gHeldAlerts;

// Installed as the warning handler for the length of a read; readData takes the list over once the
// reader returns.
void holdAlert(const QString& caption, const QString& text)
{
    gHeldAlerts.append({caption, text});
}

} // namespace

GraphDocumentImport::GraphDocumentImport(quint32 kind, QObject* parent)
    : GraphDocument(kind, parent)
{
}

int GraphDocumentImport::readData(QFile& file)
{
    getTheFSRef(file);
    const ReaderEntry* entry = nullptr;
    for (const ReaderEntry& e : kReaders) {
        if (e.kind == typeCode)
            entry = &e;
    }
    // Both describe the last read alone, so they are emptied before the reader can add to them.
    importWarnings.clear();
    readFailureCause.clear();
    // The alerts of the read are held until its result is known: those of a failed read
    // name the file.
    const WarningHandler shown = currentWarningHandler();
    // A read may start inside another one. The outer read's alerts are set aside here, so that the
    // inner read names its own file in its own alerts only.
    const QList<std::pair<QString, QString>> outer = std::exchange(gHeldAlerts, {});
    setWarningHandler(holdAlert);
    int result = 0;
    // The base reads the native kinds and says 10 for the rest.
    if (!entry || !entry->read) {
        result = GraphDocument::readData(file);
    } else {
        result = (this->*entry->read)(file);
        if (file.size() == 0)
            readFailureCause = tr("it is empty");
        // This still runs under holdAlert, so the message for the code is held and gets the file
        // name like the reader's own alerts. For -1 nothing is added.
        if (result != 0 && !entry->showsOwnAlert)
            AlertDialog(short(result));
    }
    // The previous handler has to be back before the alerts are shown, or showWarning would only
    // collect them again.
    setWarningHandler(shown);
    // The outer list also returns before the alerts are shown: in a nested read the restored
    // handler is holdAlert itself, which then appends them to the outer read's list.
    const QList<std::pair<QString, QString>> held = std::exchange(gHeldAlerts, outer);
    if (result != 0 && file.size() == 0)
        readFailureCause = tr("it is empty");
    // The text is put together only now, so a cause that was set after its warning was given still
    // appears in it.
    for (const auto& [caption, text] : held)
        showWarning(caption, namingTheFile(text, result != 0));
    return result;
}

QString GraphDocumentImport::namingTheFile(const QString& message, bool failed) const
{
    if (filePath.isEmpty())
        return message;
    const QString name = QFileInfo(filePath).fileName();
    if (!failed)
        return tr("While reading the file '%1':").arg(name) + QLatin1String("\n\n") + message;
    // The two-argument arg() fills both places in one pass, so a file name that itself contains
    // "%2" stays as it is.
    const QString first = readFailureCause.isEmpty()
                              ? tr("The file '%1' could not be read.").arg(name)
                              : tr("The file '%1' could not be read: %2.").arg(name, readFailureCause);
    return first + QLatin1String("\n\n") + message;
}

void GraphDocumentImport::addImportWarning(const QString& what)
{
    const QString name = filePath.isEmpty() ? QString() : QFileInfo(filePath).fileName();
    const QString line = name.isEmpty() ? what : name + QLatin1String(": ") + what;
    // A reader may report the same lack many times; the line is kept once.
    if (!importWarnings.contains(line))
        importWarnings.append(line);
}

int GraphDocumentImport::writeData(QFileDevice& file)
{
    getTheFSRef(file);
    Writer writer = nullptr;
    for (const WriterEntry& e : kWriters) {
        if (e.kind == typeCode)
            writer = e.write;
    }
    int result = kNoWriterForKind;
    if (writer)
        result = (this->*writer)(file);
    else
        qDebug("Unknow file type in writeData()");
    hideFileNameExtension();
    return result;
}

bool GraphDocumentImport::canWrite(quint32 kind)
{
    // 'TLC ' has a table entry, so that writeData reaches its writer, but it must not be offered
    // as a kind that produces a file.
    if (kind == fourCharCode("TLC "))
        return false;
    for (const WriterEntry& e : kWriters) {
        if (e.kind == kind)
            return e.write != nullptr;
    }
    return false;
}

int GraphDocumentImport::readChartFile(QFile& file)
{
    const int result = Chart::readChart(*this, file, chartData);
    // A recording cut short still counts as read. firstBlockPastEnd counts from 0 and is negative
    // when no block is cut: 2 with a blockCount of 5 reads "block 3 of 5".
    if (result == 0 && chartData.firstBlockPastEnd >= 0)
        addImportWarning(tr("the file ends inside block %1 of %2; the rest is missing")
                             .arg(chartData.firstBlockPastEnd + 1)
                             .arg(chartData.blockCount));
    return result;
}

int GraphDocumentImport::readTecellaFile(QFile& file)
{
    return readTecella(*this, file);
}

int GraphDocumentImport::writeTecellaFile(QFileDevice& file)
{
    return writeTecella(file, [](const QString& caption, const QString& text) { showWarning(caption, text); });
}

// Shows the message for a read result. dialogShowing is set for the whole call and cleared only
// after the pending update events have been processed; without an application object the message
// is shown all the same.
void GraphDocumentImport::AlertDialog(short code)
{
    WindowManagerApplication* app = wmApp();
    if (app)
        app->dialogShowing = true;
    switch (code) {
    case kSetup2ReadError:
        showWarning(tr("Warning"),
                    tr("Error while reading a Setup2 format file. \nThe file may be damaged or incomplete."));
        break;
    case kIgorPackedReadError:
        showWarning(tr("Warning"),
                    tr("Error while reading an Igor Packed format file. \nThe file may be damaged or incomplete. "));
        break;
    case kABFReadError:
        showWarning(tr("Warning"),
                    tr("Error while reading an ABF format file. \nThe file may be damaged or incomplete."));
        break;
    case kTecellaReadError:
        showWarning(tr("Warning"),
                    tr("Error while reading a Tecella format file. \nThe file may be damaged or incomplete."));
        break;
    case -1:  // the reader has given its own warning
        break;
    case kABFNoStorage:
        showWarning(tr("Error"), tr("Not enough memory to complete command."));
        break;
    default:
        // Codes without a message in this layer, such as 10 for an unrecognised file, are left to
        // the base.
        GraphDocument::AlertDialog(code);
        break;
    }
    if (app) {
        app->processUpdateEvents(1000);
        app->dialogShowing = false;
    }
}

int GraphDocumentImport::readNativeGraph(QFile& file)
{
    // The call must name the base class: a plain readData() would enter the override again, find
    // this same table entry and never end.
    return GraphDocument::readData(file);
}

int GraphDocumentImport::writeNativeGraph(QFileDevice& file)
{
    // Named explicitly for the same reason as in readNativeGraph.
    return GraphDocument::writeData(file);
}
