/*
 * Gives the built-in handlers their common steps: resizing arrays, reading arguments and switches
 * from the token stream, sending text out, listing the current folder and making string values.
 * The readers pull tokens through the Macro, whose currentCode becomes Token::Aborted when the run
 * is ending, so callers look at it before using a result. A folder entry is found by making the
 * written index 0-based and looking it up in a freshly read listing.
 */
#include "interpreter/builtins/BuiltInSupport.h"

#include <QDir>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace builtIns {

namespace {

template<typename T>
bool resizeStore(ElementStore<T> *&store, quint32 n)
{
    // The pointer is taken by reference, so a store created here belongs to the variable at once
    // and stays there, empty, even if the resize then fails.
    if (!store) {
        store = ElementStore<T>::create(0);
        if (!store)
            return false;
    }
    return store->tryResize(n);
}

} // namespace

bool resizeKeeping(Variable &v, qint64 n)
{
    // Checked before the cast, since -1 as quint32 would ask for 4294967295 elements.
    if (n < 0 || n > std::numeric_limits<qint32>::max())
        return false;
    const auto count = quint32(n);
    bool done = false;
    switch (v.type.code) {
    case VariableType::ShortArray:
        done = resizeStore(v.value.shortArray, count);
        break;
    case VariableType::IntArray:
        done = resizeStore(v.value.intArray, count);
        break;
    case VariableType::FloatArray:
        done = resizeStore(v.value.floatArray, count);
        break;
    case VariableType::DoubleArray:
        done = resizeStore(v.value.doubleArray, count);
        break;
    case VariableType::BoolArray:
        done = resizeStore(v.value.boolArray, count);
        break;
    case VariableType::StringArray:
        done = resizeStore(v.value.stringArray, count);
        break;
    case VariableType::SeriesArray:
        // A series holds no elements to allocate, so a new count is enough.
        done = v.value.series != nullptr;
        if (done)
            v.value.series->count = count;
        break;
    case VariableType::ScaledShortArray:
        done = v.value.scaled && resizeStore(v.value.scaled->samples, count);
        break;
    case VariableType::ArrayList:
        // New list elements are made by the list itself.
        v.resizeArrayList(int(count));
        done = v.size() == count;
        break;
    default:
        break;
    }
    // With two or more dimensions the recorded sizes stay as they were; only the element count
    // changes.
    if (done && v.dimensionCount <= 1)
        v.dimensionSizes[0] = qint32(count);
    return done;
}

bool nextInList(Macro &m)
{
    m.GetToken();
    if (m.currentCode == Token::Comma)
        return true;
    // An aborted run ends the list without a second message.
    if (m.currentCode != Token::RightParen && m.currentCode != Token::Aborted)
        m.MacroError(m.message(Msg::RightArrayParenExpected), false);
    return false;
}

namespace {

// A token that names something: a switch is told by its text.
bool isNameToken(quint16 code)
{
    // A switch's word may also be a known variable, function or command, so those tokens count as
    // names too.
    switch (code) {
    case Token::Unresolved:
    case Token::VariableName:
    case Token::UserProcedure:
    case Token::UserFunction:
    case Token::PlugInFunction:
    case Token::BuiltInCommand:
    case Token::BuiltInNumericFunction:
    case Token::BuiltInStringFunction:
        return true;
    default:
        return false;
    }
}

} // namespace

Switch readSwitch(Macro &m, QByteArray &option)
{
    m.GetToken();
    if (m.currentCode == Token::Minus || m.currentCode == Token::Divide) {
        m.GetToken();
        if (m.currentCode == Token::Aborted)
            return Switch::Aborted;
        // The token after the "-" or "/" stays consumed here, and option is left unchanged.
        if (!isNameToken(m.currentCode))
            return Switch::Other;
        option = m.symbolName(m.currentNameId);
        return Switch::Name;
    }
    if (m.currentCode == Token::Aborted)
        return Switch::Aborted;
    m.PutTokenBack();
    return Switch::None;
}

void writeOutput(Macro &m, QString &text, short linesAfter)
{
    // The signal takes a short: 40000 pending breaks would wrap to -25536, so they are held at
    // 32767.
    const short before
        = short(std::clamp<qint32>(m.pendingLineBreaks, 0, std::numeric_limits<short>::max()));
    emit m.writeString(before, linesAfter, text);
    m.pendingLineBreaks = 0;
}

QFileInfoList listFolder(Listing kind)
{
    QDir::Filters filters = QDir::Files;
    QDir::SortFlags order = QDir::Name | QDir::IgnoreCase;
    switch (kind) {
    case Listing::Entries:
        filters = QDir::Files | QDir::Dirs | QDir::Drives | QDir::NoDotAndDotDot;
        order = QDir::Name | QDir::DirsFirst;
        break;
    case Listing::FileNames:
        filters = QDir::Files | QDir::NoSymLinks;
        order = QDir::Name;
        break;
    case Listing::Folders:
        filters = QDir::Dirs | QDir::NoDotAndDotDot;
        break;
    case Listing::Files:
        break;
    }
    QFileInfoList entries = QDir::current().entryInfoList(filters, order);
    // Dropped before anything is indexed, so positions count only the entries that remain.
    entries.removeIf([](const QFileInfo &entry) { return entry.fileName().startsWith(QLatin1Char('.')); });
    return entries;
}

Variable makeString(Macro &m, const QString &text)
{
    Variable v(VariableType::String);
    if (!v.value.string) {
        // The string returned after a failure has no storage, so callers must test value.string
        // before using it.
        if (m.currentCode != Token::Aborted)
            m.MacroError(m.message(Msg::NotEnoughMemory), true);
        return v;
    }
    *v.value.string = text;
    return v;
}

bool listedEntry(const Macro &m, Listing kind, qint64 index, QFileInfo &entry)
{
    const QFileInfoList entries = listFolder(kind);
    // Outside the C flavour a written 1 gives position 0, and a written 0 gives -1, which is
    // refused.
    const qint64 position = zeroBased(m, index);
    if (position < 0 || position >= entries.size() || entries.at(position).fileName().isEmpty())
        return false;
    entry = entries.at(position);
    return true;
}

int readIntArgument(Macro &m)
{
    int value = 0;
    m.GetLeftParen();
    m.GetInt(value);
    m.GetRightParen();
    // A 0 may be the program's own value, so only currentCode tells it from an error.
    return value;
}

bool readIndexAndTime(Macro &m, int &index, double &time)
{
    m.GetLeftParen();
    m.GetInt(index);
    if (m.GetOptionalComma())
        m.GetNumber(time);
    m.GetRightParen();
    return m.currentCode != Token::Aborted;
}

void reportToStandardError(const char *handler, const char *what)
{
    std::fprintf(stderr, "%s: %s\n", handler, what);
    std::fflush(stderr);
}

} // namespace builtIns
