#include "interpreter/builtins/BuiltInSupport.h"

#include <algorithm>
#include <limits>

namespace builtIns {

namespace {

template<typename T>
bool resizeStore(ElementStore<T> *&store, quint32 n)
{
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
    if (done && v.dimensionCount <= 1)
        v.dimensionSizes[0] = qint32(count);
    return done;
}

bool nextInList(Macro &m)
{
    m.GetToken();
    if (m.currentCode == Token::Comma)
        return true;
    if (m.currentCode != Token::RightParen && m.currentCode != Token::Aborted)
        m.MacroError(m.message(Msg::RightArrayParenExpected), false);
    return false;
}

void writeOutput(Macro &m, QString &text, short linesAfter)
{
    const short before
        = short(std::clamp<qint32>(m.pendingLineBreaks, 0, std::numeric_limits<short>::max()));
    emit m.writeString(before, linesAfter, text);
    m.pendingLineBreaks = 0;
}

} // namespace builtIns
