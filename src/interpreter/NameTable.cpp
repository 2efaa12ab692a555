// Name table: interning of names as small integer ids, and the appending of
// named records to the symbol tables.

#include "interpreter/Macro.h"

#include <limits>
#include <new>
#include <stdexcept>

namespace {

// Works on a copy, so the caller's spelling stays intact for storing.
QByteArray asciiLower(const QByteArray &text)
{
    QByteArray lower(text);
    for (char &c : lower)
        c = Macro::lowerCase(&c);
    return lower;
}

// Only the stored name is lowered here; the first argument must already be lower case, or equal
// names would not match.
bool equalIgnoringAsciiCase(const QByteArray &lowered, const QByteArray &stored)
{
    if (lowered.size() != stored.size())
        return false;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (Macro::lowerCase(stored.constData() + i) != lowered.at(i))
            return false;
    }
    return true;
}

} // namespace

// Adds the bytes as little-endian 32-bit groups, wrapping on overflow: in "abcde" the e is added
// at shift 0 again, on top of the a. Different names can share a sum, so a match still needs a
// text comparison.
int Macro::calculateCheckSum(const QByteArray &text)
{
    quint32 sum = 0;
    int shift = 0;
    for (const char c : text) {
        // Bytes from 0x80 up count as negative on every platform, whatever the sign of plain char.
        const qint32 byte = static_cast<signed char>(c);
        sum += static_cast<quint32>(byte) << shift;
        shift = (shift + 8) % 32;
    }
    return static_cast<int>(sum);
}

// Finds the name regardless of ASCII case or appends it, so this can grow the table even when the
// caller only wants to look. The id is -1 when the table cannot grow.
void Macro::GetSymbolID(const QByteArray &name, int *id)
{
    const QByteArray lowered = asciiLower(name);
    const quint32 checksum = static_cast<quint32>(calculateCheckSum(lowered));

    for (qint32 i = nameTable.count - 1; i >= 0; --i) {
        if (nameTable.checksums[std::size_t(i)] == checksum
            && equalIgnoringAsciiCase(lowered, nameTable.names[std::size_t(i)])) {
            *id = i;
            return;
        }
    }

    if (nameTable.count == std::numeric_limits<qint32>::max()) {
        *id = -1;
        return;
    }
    // Both vectors get their room before either is extended, so a failed allocation cannot leave
    // names and checksums with different lengths. The count rises only after both entries are in.
    try {
        if (nameTable.names.size() == nameTable.names.capacity())
            nameTable.names.reserve(nameTable.names.capacity() + LookupTable::kGrowth);
        if (nameTable.checksums.size() == nameTable.checksums.capacity())
            nameTable.checksums.reserve(nameTable.checksums.capacity() + LookupTable::kGrowth);
        nameTable.names.push_back(name);
        nameTable.checksums.push_back(checksum);
    } catch (const std::bad_alloc &) {
        *id = -1;
        return;
    } catch (const std::length_error &) {
        *id = -1;
        return;
    }
    *id = nameTable.count++;
}

// Appends without checking for an existing record of the same name and without sorting; the table
// has to be sorted before the next search.
void Macro::AddNewSymbol(
    const QByteArray &name, quint16 code, quint16 builtInId, SymbolTable &table)
{
    int id = -1;
    GetSymbolID(name, &id);
    bool room = id >= 0;
    if (room && table.count >= qint32(table.records.size())) {
        try {
            table.records.resize(table.records.size() + SymbolTable::kGrowth);
        } catch (const std::bad_alloc &) {
            room = false;
        } catch (const std::length_error &) {
            room = false;
        }
    }
    if (!room) {
        MacroError(message(Msg::NotEnoughMemory), false);
        return;
    }
    // The program pointer starts null; the two counters below move only when a record was really
    // added.
    table.records[std::size_t(table.count)] = SymbolTableRecord { id, code, builtInId, nullptr };
    ++table.count;
    ++bindingGeneration;
    ++statementEpoch;
}

QByteArray Macro::symbolName(int nameId) const
{
    if (nameId < 0 || nameId >= nameTable.count)
        return QByteArray();
    return nameTable.names[std::size_t(nameId)];
}
