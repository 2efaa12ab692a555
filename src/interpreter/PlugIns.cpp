// Plug-ins: the "Plug-In Programs" folder (program files, submenus and
// compiled libraries), forgetting everything loaded, and calls of compiled
// plug-in functions through their parameter block.

#include "interpreter/Macro.h"

#include "data/ScaledShortArray.h"
#include "data/SeriesArray.h"
#include "framework/TextFile.h"
#include "interpreter/CompiledStatements.h"
#include "interpreter/ExpressionCache.h"
#include "interpreter/MacroOutput.h"
#include "interpreter/PlugInParameterBlock.h"
#include "interpreter/ProgramLoading.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLibrary>
#include <QProgressDialog>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

namespace {

// The code walks the plug-in folder twice, first to count program files for the progress range,
// then to evaluate them between submenu markers. Libraries met on the second walk add their listed
// functions to the program table. A call of such a function pushes the arguments, follows
// references to the variables behind them, fills a parameter block, runs the plug-in and writes
// the block back. Loading and unloading do nothing unless the interpreter is idle, because they
// change the programs, symbols and stacks that a running text uses.
const char kPlugInFolderName[] = "Plug-In Programs";
const char kPlugInFolderVariable[] = "VESPOLAR_PLUGIN_FOLDER";

void writeConsoleLine(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

// The folder: beside the executable, unless the environment names another.
QString plugInFolder()
{
    const QString named = qEnvironmentVariable(kPlugInFolderVariable);
    // A variable that is set but empty counts as unset, so the folder beside the executable is
    // used.
    if (!named.isEmpty())
        return named;
    // The executable's folder can only be asked for once an application object exists. The empty
    // result makes LoadPlugIns report that the folder was not found.
    if (!QCoreApplication::instance())
        return QString();
    return QCoreApplication::applicationDirPath() + QLatin1Char('/')
        + QLatin1String(kPlugInFolderName);
}

// Entries by name: folders and files, hidden ones included, readable only.
QFileInfoList listedEntries(const QDir &dir)
{
    // Both walks use this list, so they meet the entries in the same order. Hidden entries must be
    // included because a folder named ".hidden" is loaded; the callers skip the other dot names
    // themselves.
    return dir.entryInfoList(
        QDir::Dirs | QDir::Files | QDir::Hidden | QDir::Readable | QDir::NoDotAndDotDot,
        QDir::Name);
}

// A folder that is the listed folder or one that holds it (a link back up)
// would be walked for ever.
bool leadsBackUp(const QDir &parent, const QFileInfo &folder)
{
    // The slash added to both paths keeps the prefix test to whole folder names: from "/a/b/c", a
    // link to "/a/b" is refused, but a link to "/a/bc" is not. A link whose target does not exist
    // has an empty canonical path and is refused too.
    const QString inside = QFileInfo(parent.absolutePath()).canonicalFilePath() + QLatin1Char('/');
    const QString target = folder.canonicalFilePath();
    return target.isEmpty() || inside.startsWith(target + QLatin1Char('/'));
}

// This is the one dot folder that is walked. LoadPrograms makes no submenu marker for it, so its
// programs belong to the level of the enclosing folder.
bool isHiddenFolder(const QFileInfo &entry)
{
    return entry.isDir() && entry.fileName() == QLatin1String(".hidden");
}

bool idle(const Macro &m)
{
    return m.runNesting == 0 && m.executeNesting == 0 && m.activeCalls.empty();
}

} // namespace

// ---- loading ----

void Macro::LoadPlugIns()
{
    if (!idle(*this))
        return;
    const QString folder = plugInFolder();
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists()) {
        writeConsoleLine(tr("Plug-In Programs folder not found"));
        return;
    }
    const QString previousFolder = QDir::currentPath();
    // Programs are evaluated with the plug-in folder as the working directory. The earlier
    // directory is put back at the end, so any new early return after this point must restore it
    // as well.
    QDir::setCurrent(dir.absolutePath());

    int total = 0;
    CountPrograms(dir, &total);
    std::unique_ptr<QProgressDialog> progress;
    // Without a QApplication, as in a console run, there can be no widgets. The pointer then stays
    // null, and loading goes on without a dialog.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        progress = std::make_unique<QProgressDialog>();
        progress->setCancelButton(nullptr);
        progress->setLabelText(tr("Loading Plug-In Programs"));
        progress->setRange(0, total);
        progress->setMinimumDuration(0);
        // QProgressDialog::setValue processes pending events when the dialog is modal. Application
        // modality keeps the user from reaching other windows while a load is half done.
        progress->setWindowModality(Qt::ApplicationModal);
        progress->setStyleSheet(QStringLiteral(
            "QProgressDialog, QLabel { color: white; background-color: darkblue; }"));
        if (QLabel *label = progress->findChild<QLabel *>())
            label->setAlignment(Qt::AlignCenter);
        output().preparePlugInProgress(*progress);
        progress->show();
    }
    plugInProgressDialog = progress.get();
    int count = 0;
    LoadPrograms(dir, &count);
    // The member only borrows the dialog, which is destroyed when this method returns, so it must
    // be cleared first.
    plugInProgressDialog = nullptr;
    QDir::setCurrent(previousFolder);
}

// The tests for dot names, ".hidden" and links back up must match those in LoadPrograms, or the
// progress range no longer fits the files that are loaded. Libraries are not counted.
void Macro::CountPrograms(const QDir &dir, int *count)
{
    for (const QFileInfo &entry : listedEntries(dir)) {
        if (entry.isDir()) {
            if ((entry.fileName().startsWith(QLatin1Char('.')) && !isHiddenFolder(entry))
                || leadsBackUp(dir, entry))
                continue;
            CountPrograms(QDir(entry.absoluteFilePath()), count);
        } else if (entry.fileName().endsWith(QLatin1String(".vptx"))
            && !entry.fileName().startsWith(QLatin1Char('.'))) {
            ++*count;
        }
    }
}

// The count runs on through the whole recursion. It serves as the progress value and also tells a
// caller whether a subfolder held any program file.
void Macro::LoadPrograms(const QDir &dir, int *count)
{
    for (const QFileInfo &entry : listedEntries(dir)) {
        const QString name = entry.fileName();
        if (entry.isDir()) {
            if (leadsBackUp(dir, entry))
                continue;
            if (isHiddenFolder(entry)) {
                LoadPrograms(QDir(entry.absoluteFilePath()), count);
                continue;
            }
            if (name.startsWith(QLatin1Char('.')))
                continue;
            Program *start = nullptr;
            // The start marker has to go in before the folder's programs so that it precedes them
            // in the list. Whether it was needed is known only after the recursion.
            CreateSubMenuMarker(true, start, name);
            const int before = *count;
            LoadPrograms(QDir(entry.absoluteFilePath()), count);
            // Only program files raise the count. With 7 before and 7 after, the start marker is
            // taken out again, even if the folder held a library whose functions were added.
            if (*count > before) {
                Program *end = nullptr;
                CreateSubMenuMarker(false, end, QStringLiteral("EndOfSubMenu"));
            } else {
                // An empty submenu does not appear.
                for (auto it = programs.begin(); it != programs.end(); ++it) {
                    // The marker is found by its address because it need not be the last entry any
                    // more. The pointer is not used after the erase.
                    if (it->get() == start) {
                        programs.erase(it);
                        break;
                    }
                }
            }
            continue;
        }
        if (name.startsWith(QLatin1Char('.')) || name.endsWith(QLatin1String(".functionList")))
            continue;
        if (name.endsWith(QLatin1String(".so"))) {
            AddPluginFunctions(dir, name);
        } else if (name.endsWith(QLatin1String(".vptx"))) {
            QFile file(entry.absoluteFilePath());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = TextFile::decode(file.readAll());
            // The source position must be set before the text is evaluated, so that it describes
            // this file and not the one before. The unreported file name is set only for the
            // length of the evaluation.
            sourcePath = entry.absoluteFilePath();
            sourceOffset = 0;
            unreportedPlugInFile = sourcePath;
            Evaluate(text);
            unreportedPlugInFile.clear();
            // A file counts once it has been read and evaluated, whatever the evaluation led to. A
            // file that cannot be opened is skipped and does not count.
            ++*count;
            if (plugInProgressDialog)
                plugInProgressDialog->setValue(*count);
        }
    }
}

// The marker is an entry in the program list that carries only a kind and a title. The list owns
// it; the caller gets a plain pointer, which stays good while the list grows because the entry
// itself does not move.
void Macro::CreateSubMenuMarker(bool start, Program *&delimiter, QString name)
{
    auto marker = std::make_unique<Program>();
    marker->isProgram = 1;
    if (name.startsWith(QLatin1Char('!')))
        name.remove(0, 1);
    const bool ownMenu = name.startsWith(QLatin1String("#Menu "));
    if (ownMenu)
        name.remove(0, 6);
    // A start marker for the folder "!#Menu Tools" loses the "!" and then the six characters of
    // "#Menu ", so it gets -11 and the title "Tools". A folder named "Tools" gets -1 and the same
    // title.
    marker->flavour = start ? (ownMenu ? -11 : -1) : (ownMenu ? -12 : -2);
    marker->menuTitle = start ? tr(name.toUtf8().constData()) : name;
    delimiter = marker.get();
    programs.push_back(std::move(marker));
}

// Beside "x.so" there must be a text file "x.functionList" with one function name per line.
// Without it the library is passed over silently and never loaded.
void Macro::AddPluginFunctions(const QDir &dir, const QString &fileName)
{
    const QString path = dir.absoluteFilePath(fileName);
    QString listPath = path;
    listPath.chop(3); // ".so"
    listPath += QLatin1String(".functionList");
    QFile list(listPath);
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text))
        return;

    // The library stays loaded while the program runs; the interpreter owns the handle.
    auto *library = new QLibrary(path, this);
    if (!library->load()) {
        writeConsoleLine(library->errorString());
        delete library;
        return;
    }

    // Reports name no place in a text.
    programText = QByteArray();
    // The scan must be pointed at the emptied text at once, since its pointers still refer to the
    // text that was just replaced.
    pointScanAtText(programText);
    currentCode = Token::Stray;

    const QStringList names = QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : names) {
        const QString name = line.trimmed();
        if (name.isEmpty())
            continue;
        const QFunctionPointer entry = library->resolve(name.toLatin1().constData());
        if (!entry) {
            writeConsoleLine(name + tr(" is missing from plug-in library"));
            continue;
        }
        int id = -1;
        GetSymbolID(name.toLatin1(), &id);
        if (id < 0) {
            MacroError(message(Msg::NotEnoughMemory), true);
            continue;
        }
        currentNameId = id;
        LookupSymbol();
        // A global variable of the same name gives way to the function. An unresolved name is
        // free, and any other code means the name is already taken, so the function is reported
        // and left out.
        if (currentCode == Token::VariableName) {
            if (currentLocation.global)
                RemoveFromStack(currentLocation.index, true);
        } else if (currentCode != Token::Unresolved) {
            MacroError(
                QLatin1Char('"') + name + QLatin1Char('"') + message(Msg::IsAReservedIdentifier),
                true);
            continue;
        }
        auto function = std::make_unique<Program>();
        function->flavour = flavour;
        function->isProgram = 0;
        function->nameId = id;
        function->resultType = 0;
        // The cast checks nothing: each listed function must really take a pointer to the
        // parameter block and return the status number.
        function->plugInFunction = reinterpret_cast<PlugInFunction>(entry);
        registerProgram(*this, std::move(function), Token::PlugInFunction);
    }
    SortSymbolTable(userTable());
}

void Macro::UnloadPlugIns()
{
    if (!idle(*this))
        return;
    // Each variable releases its array before its record is overwritten, because the blank record
    // no longer knows the storage.
    for (qint32 i = localCount - 1; i >= 0; --i) {
        localStack[std::size_t(i)].variable.deleteArray();
        localStack[std::size_t(i)] = StackRecord {};
    }
    localCount = 0;
    frameBase = 0;
    for (qint32 i = globalCount - 1; i >= 0; --i) {
        globalStack[std::size_t(i)].variable.deleteArray();
        globalStack[std::size_t(i)] = StackRecord {};
    }
    globalCount = 0;
    SymbolTable &table = userTable();
    for (qint32 i = 0; i < table.count; ++i)
        table.records[std::size_t(i)] = SymbolTableRecord {};
    table.count = 0;
    currentProcedureNameId = 0;
    // Both pointers may refer to entries of the program list, so they are cleared before the list
    // destroys its programs.
    runningProgram = nullptr;
    foundProgram = nullptr;
    programs.clear();
    // Compiled forms and remembered expressions belong to the texts just forgotten.
    compiledStatements.reset();
    expressionCache.reset();
    ++bindingGeneration;
    ++statementEpoch;
}

// ---- calls ----

namespace {

// Buffers to free once the call has been written back, each once.
class Releases
{
public:
    // Freeing waits until every record has been written back, since a plug-in may hand back one
    // buffer in several records. The set drops repeated pointers. Everything added must come from
    // malloc or calloc, and a plug-in must not free a buffer it was lent.
    ~Releases()
    {
        for (void *p : buffers)
            std::free(p);
    }
    void add(void *p)
    {
        if (p)
            buffers.insert(p);
    }

private:
    std::set<void *> buffers;
};

char *copyText(const QString &text)
{
    // The block carries text as Latin-1. The extra byte copied is the null that QByteArray keeps
    // behind its data.
    const QByteArray bytes = text.toLatin1();
    char *copy = static_cast<char *>(std::malloc(std::size_t(bytes.size()) + 1));
    if (copy)
        std::memcpy(copy, bytes.constData(), std::size_t(bytes.size()) + 1);
    return copy;
}

// A text handed back: null or a negative length reads as empty.
QString textOf(const char *text, qint32 length)
{
    if (!text || length <= 0)
        return QString();
    // The text ends at the given length or at the first null, whichever comes first: "abc" with
    // length 10 reads as "abc", with length 2 as "ab".
    return QString::fromLatin1(text, qsizetype(strnlen(text, std::size_t(length))));
}

// Sizes are unsigned but the block's counts are signed, so a larger size is capped instead of
// turning negative.
qint32 countOf(quint32 size) { return qint32(std::min<quint32>(size, quint32(INT32_MAX))); }

// What was handed in for one record, to tell it from what comes back.
struct Handed
{
    // A location is kept, not a pointer to the record, and the record is looked up afresh after
    // the call.
    StackLocation location; // the variable written back
    void *buffer = nullptr; // text, elements or samples handed in
    qint32 count = 0; // elements or texts handed in
    std::vector<char *> texts; // a string array's texts handed in
};

// The record of one variable; false when it gets none.
bool fillRecord(Variable &v, VespolarPlugInParameter &p, Handed &h)
{
    // Clearing comes first because a slot is used again when the variable before it got no record.
    p = VespolarPlugInParameter {};
    switch (v.type.code) {
    case VariableType::Int:
        p.kind = kVespolarPlugInInteger;
        p.payload.integer = v.value.intValue;
        return true;
    case VariableType::Double:
        p.kind = kVespolarPlugInReal;
        p.payload.real = v.value.doubleValue;
        return true;
    case VariableType::Bool:
        p.kind = kVespolarPlugInBoolean;
        p.payload.boolean = v.value.boolValue ? 1 : 0;
        return true;
    case VariableType::String:
        p.kind = kVespolarPlugInString;
        h.buffer = copyText(v.value.string ? *v.value.string : QString());
        p.payload.string.text = static_cast<char *>(h.buffer);
        p.payload.string.length = h.buffer ? qint32(std::strlen(p.payload.string.text)) : 0;
        return true;
    case VariableType::ShortArray:
    case VariableType::IntArray:
    case VariableType::FloatArray:
    case VariableType::DoubleArray:
        // The plug-in works on the variable's own elements.
        if (v.reference && !v.deepCopy())
            return false;
        p.kind = v.type.code; // the block's codes 4 to 7 are the value kinds
        h.count = countOf(v.size());
        switch (v.type.code) {
        case VariableType::ShortArray:
            h.buffer = v.shortData();
            break;
        case VariableType::IntArray:
            h.buffer = v.intData();
            break;
        case VariableType::FloatArray:
            h.buffer = v.floatData();
            break;
        default:
            h.buffer = v.doubleData();
            break;
        }
        p.payload.array.count = h.count;
        p.payload.array.elements = h.buffer;
        return true;
    case VariableType::BoolArray: {
        // One byte of 0 or 1 per element, in a buffer of its own: a plug-in
        // may store any byte, and not every byte is a bool.
        p.kind = kVespolarPlugInBoolArray;
        h.count = countOf(v.size());
        // The extra byte means that malloc is never asked for zero bytes, which may give null. A
        // null here therefore means that memory ran out, not that the array is empty.
        auto *bytes = static_cast<unsigned char *>(std::malloc(std::size_t(h.count) + 1));
        if (bytes) {
            const bool *values = v.boolData();
            for (qint32 i = 0; i < h.count; ++i)
                bytes[i] = values && values[i] ? 1 : 0;
        }
        h.buffer = bytes;
        p.payload.array.count = bytes ? h.count : 0;
        p.payload.array.elements = bytes;
        return true;
    }
    case VariableType::SeriesArray: {
        // A series has no stored elements to pass, only its count, first value and increment.
        p.kind = kVespolarPlugInSeries;
        const SeriesArray *series = v.seriesArray();
        p.payload.series.count = series ? countOf(series->count) : 0;
        p.payload.series.first = series ? series->first : 1.0;
        p.payload.series.increment = series ? series->increment : 1.0;
        return true;
    }
    case VariableType::ScaledShortArray: {
        // The samples are handed over in place, so a variable marked as a reference first gets a
        // copy of its own. If that fails, it gets no record.
        if (v.reference && !v.deepCopy())
            return false;
        p.kind = kVespolarPlugInScaledShortArray;
        const ScaledShortArray *scaled = v.scaledArray();
        h.count = scaled ? countOf(scaled->size()) : 0;
        h.buffer = scaled ? scaled->data() : nullptr;
        p.payload.scaled.count = h.count;
        p.payload.scaled.scale = scaled ? scaled->scale : 1.0;
        p.payload.scaled.offset = scaled ? scaled->offset : 0.0;
        p.payload.scaled.samples = static_cast<qint16 *>(h.buffer);
        return true;
    }
    case VariableType::StringArray: {
        p.kind = kVespolarPlugInStringArray;
        h.count = countOf(v.size());
        auto *pairs = static_cast<VespolarPlugInText *>(
            std::calloc(std::size_t(h.count) + 1, sizeof(VespolarPlugInText)));
        h.buffer = pairs;
        if (!pairs)
            h.count = 0;
        for (qint32 i = 0; i < h.count; ++i) {
            char *text = copyText(v.stringAt(unsigned(i)));
            // The original pointers are remembered separately because the plug-in may overwrite
            // those in the pairs, and the originals would then never be freed.
            h.texts.push_back(text);
            pairs[i].text = text;
            pairs[i].length = text ? qint32(std::strlen(text)) : 0;
        }
        p.payload.strings.count = h.count;
        p.payload.strings.texts = pairs;
        return true;
    }
    default:
        return false;
    }
}

// Writes a record back into its variable.
void writeBack(Variable &v, const VespolarPlugInParameter &p, const Handed &h, Releases &releases)
{
    switch (v.type.code) {
    case VariableType::Int:
        v.value.intValue = p.payload.integer;
        break;
    case VariableType::Double:
        v.value.doubleValue = p.payload.real;
        break;
    case VariableType::Bool:
        // Only the low byte decides, so a value of 256 would read as false and 257 as true.
        v.value.boolValue = (p.payload.boolean & 0xFF) != 0;
        break;
    case VariableType::String:
        // The buffer handed in and the text handed back are usually the same pointer, which the
        // set keeps once. Reading the text after adding it works because nothing is freed yet.
        releases.add(h.buffer);
        releases.add(p.payload.string.text);
        if (v.value.string)
            *v.value.string = textOf(p.payload.string.text, p.payload.string.length);
        break;
    case VariableType::ShortArray:
    case VariableType::IntArray:
    case VariableType::FloatArray:
    case VariableType::DoubleArray: {
        void *returned = p.payload.array.elements;
        // With the same pointer the returned count is ignored, so a plug-in can change an array's
        // length only by handing back a new buffer.
        if (returned == h.buffer)
            break; // changed in place, if at all
        releases.add(returned);
        const qint32 count = p.payload.array.count;
        // Resizing replaces the variable's storage: read the typed pointer afterwards.
        const unsigned n = returned && count > 0 ? unsigned(count) : 0;
        v.resize(n);
        // A size other than the one asked for means that the resize failed, and copying would run
        // past the storage. A null buffer or a count of 0 or less leaves the array empty.
        if (n == 0 || v.size() != n)
            break;
        switch (v.type.code) {
        case VariableType::ShortArray:
            std::memcpy(v.shortData(), returned, std::size_t(n) * sizeof(qint16));
            break;
        case VariableType::IntArray:
            std::memcpy(v.intData(), returned, std::size_t(n) * sizeof(qint32));
            break;
        case VariableType::FloatArray:
            std::memcpy(v.floatData(), returned, std::size_t(n) * sizeof(float));
            break;
        default:
            std::memcpy(v.doubleData(), returned, std::size_t(n) * sizeof(double));
            break;
        }
        break;
    }
    case VariableType::BoolArray: {
        releases.add(h.buffer);
        const auto *returned = static_cast<const unsigned char *>(p.payload.array.elements);
        qint32 count = h.count;
        // With the buffer that was handed in, the original count holds. A new buffer brings its
        // own count, and the array is resized to it.
        if (returned != h.buffer) {
            releases.add(p.payload.array.elements);
            count = returned && p.payload.array.count > 0 ? p.payload.array.count : 0;
            v.resize(unsigned(count));
            if (v.size() != unsigned(count))
                break;
        }
        bool *values = v.boolData();
        for (qint32 i = 0; returned && values && i < count && unsigned(i) < v.size(); ++i)
            values[i] = returned[i] != 0;
        break;
    }
    case VariableType::SeriesArray:
        if (SeriesArray *series = v.seriesArray()) {
            series->count = p.payload.series.count > 0 ? quint32(p.payload.series.count) : 0;
            series->first = p.payload.series.first;
            series->increment = p.payload.series.increment;
        }
        break;
    case VariableType::ScaledShortArray:
        if (ScaledShortArray *scaled = v.scaledArray()) {
            scaled->scale = p.payload.scaled.scale;
            scaled->offset = p.payload.scaled.offset;
            const qint16 *returned = p.payload.scaled.samples;
            // Scale and offset are taken over in any case, but samples are copied only from a new
            // buffer, as those changed in place are already in the variable.
            if (returned != h.buffer) {
                releases.add(p.payload.scaled.samples);
                const qint32 count
                    = returned && p.payload.scaled.count > 0 ? p.payload.scaled.count : 0;
                if (scaled->resize(quint32(count)) && count > 0 && scaled->data())
                    std::memcpy(scaled->data(), returned, std::size_t(count) * sizeof(qint16));
            }
        }
        break;
    case VariableType::StringArray: {
        releases.add(h.buffer);
        // Texts the plug-in left alone are added here and again in the loop below. The set makes
        // that harmless, while replaced texts need both.
        for (char *text : h.texts)
            releases.add(text);
        const VespolarPlugInText *texts = p.payload.strings.texts;
        qint32 count = h.count;
        if (texts != h.buffer) {
            releases.add(p.payload.strings.texts);
            count = texts && p.payload.strings.count > 0 ? p.payload.strings.count : 0;
            v.resizeStringArray(count);
            if (v.size() != unsigned(count))
                count = qint32(v.size());
        }
        for (qint32 i = 0; texts && i < count; ++i) {
            releases.add(texts[i].text);
            v.setString(unsigned(i), textOf(texts[i].text, texts[i].length));
        }
        break;
    }
    default:
        break;
    }
}

QString statusMessage(qint32 status)
{
    switch (status) {
    case -1:
        return Macro::tr("Incorrect number of parameters were passed to the precompiled plug-in");
    case -2:
        return Macro::tr("Too few parameters were passed to the precompiled plug-in");
    case -3:
        return Macro::tr("A parameter was not of the type expected by the precompiled plug-in");
    default:
        return Macro::tr("Error reported by precompiled add-on. Error number ")
            + QString::number(status);
    }
}

// The variable an argument entry stands for: references are followed.
StackLocation argumentVariable(Macro &m, StackLocation location)
{
    // A chain of references cannot have more links than there are records on both stacks, so the
    // limit ends the walk even if references form a circle.
    for (qint32 steps = 0; steps <= m.localCount + m.globalCount; ++steps) {
        StackRecord *record = nullptr;
        m.GetStackRecord(location, &record);
        if (!record || record->variable.type.code != VariableType::Reference)
            return location;
        location = referencedLocation(record->variable);
    }
    return location;
}

} // namespace

// The plug-in's return value is only a status; results come back through the parameters. An
// argument that refers to a variable changes that variable, while changes to a plain value vanish
// with its stack entry. The caller must have set foundProgram.
void Macro::DoPluginFunction()
{
    if (currentCode == Token::Aborted)
        return;
    Program *program = foundProgram;
    if (!program) {
        MacroError(message(Msg::FunctionOrProgramNameExpected), true);
        return;
    }
    if (!program->plugInFunction)
        return;
    const qint32 before = localCount;
    currentCode = Token::Stray;
    const int count = PushFunctionParameters();
    if (currentCode == Token::Aborted) {
        // Parameters pushed before the abort are removed from the top down, which brings the stack
        // back to its height before the call.
        for (qint32 i = localCount - 1; i >= before; --i)
            RemoveFromStack(i, false);
        return;
    }

    auto block = std::make_unique<VespolarPlugInParameterBlock>();
    *block = VespolarPlugInParameterBlock {};
    std::vector<Handed> handed;
    // Arguments beyond the block's capacity are evaluated and later removed, but the plug-in does
    // not see them.
    for (int i = 0; i < count && block->count < VESPOLAR_PLUGIN_MAX_PARAMETERS; ++i) {
        Handed h;
        h.location = argumentVariable(*this, StackLocation { false, before + i });
        StackRecord *record = nullptr;
        GetStackRecord(h.location, &record);
        if (!record)
            continue;
        if (record->variable.type.code == VariableType::ArrayList) {
            writeConsoleLine(tr("An array list cannot be passed to a precompiled plug-in: ")
                + QString::fromLatin1(symbolName(record->nameId)));
            continue;
        }
        // The block's count and the handed list grow together, so index r means the same variable
        // in both. Skipped arguments leave no gap: if the second of three is an array list, the
        // third gets record 1.
        if (fillRecord(record->variable, block->parameters[block->count], h)) {
            ++block->count;
            handed.push_back(std::move(h));
        }
    }

    const qint32 status = program->plugInFunction(block.get());
    // Write-back follows whatever the status, because the lent buffers must be freed and numeric
    // arrays may already have been changed in place.
    if (status == 0)
        currentCode = Token::Stray;
    else
        MacroError(statusMessage(status), true);

    {
        // The inner scope frees the buffers after the last write-back and before the arguments
        // leave the stack.
        Releases releases;
        for (std::size_t r = 0; r < handed.size(); ++r) {
            StackRecord *record = nullptr;
            GetStackRecord(handed[r].location, &record);
            if (record)
                writeBack(record->variable, block->parameters[r], handed[r], releases);
        }
    }
    // The arguments may go only now, since an argument passed as a plain value is written back
    // into its own stack entry.
    for (qint32 i = localCount - 1; i >= before; --i)
        RemoveFromStack(i, false);
}
