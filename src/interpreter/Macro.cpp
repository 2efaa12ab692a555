/*
 * Sets up the interpreter's lasting state when it is created and releases it when it is destroyed.
 * The constructor empties the name table, fills and sorts the vocabulary tables, gives both
 * variable stacks their first room and then reads the user's settings; the destructor writes those
 * settings back before it closes dialogs and frees variables and files. The remaining functions
 * are small helpers for the running interpreter: one sorts token codes into payload classes, and a
 * pair packs a stack location into a variable's value and unpacks it again.
 */
#include "interpreter/Macro.h"

#include "framework/Clock.h"
#include "framework/Settings.h"
#include "interpreter/CompiledStatements.h"
#include "interpreter/ExpressionCache.h"
#include "interpreter/builtins/UserDialog.h"

#include <QDateTime>
#include <QFile>

#include <cstring>

Macro *gMacro = nullptr;

namespace {

// Loading and saving share these keys; changing one abandons the value users have stored under it.
const char *const kDeclarationRequiredKey = "/MacroDeclarationRequired";
const char *const kDegreesKey = "/MacroDegrees";
const char *const kDefaultLanguageKey = "/MacroDefaultLanguage";
const char *const kDialogLocXKey = "/MacroDialogLocX";
const char *const kDialogLocYKey = "/MacroDialogLocY";

// Seconds from now to 1 January 3000, 00:00:00 local time, plus 1, modulo 2^32.
quint32 initialRandomSeed()
{
    const QDateTime now = Clock::current().localDateTime();
    const QDateTime target(QDate(3000, 1, 1), QTime(0, 0, 0)); // local time
    const qint64 seconds = now.secsTo(target) + 1;
    // One second later gives a seed one smaller. Past the target the difference is negative and
    // wraps: at 00:00:02 that day it is -2 + 1 = -1, giving 4294967295.
    return static_cast<quint32>(static_cast<quint64>(seconds));
}

void reserveRecords(SymbolTable &table)
{
    // The size of records is only the room available; count tells how many are in use.
    table.count = 0;
    table.records.assign(SymbolTable::kGrowth, SymbolTableRecord {});
}

} // namespace

Macro::Macro()
{
    randomSeed = initialRandomSeed();
    tokenClassCache.fill(-1);

    // The name table must be empty before the fillers below run, since they intern their words in
    // it.
    nameTable.count = 0;
    nameTable.names.reserve(LookupTable::kInitialRoom);
    nameTable.checksums.reserve(LookupTable::kInitialRoom);

    // The base filler runs here even in a subclass; a subclass calls its own afterwards.
    reserveRecords(builtInTable());
    Macro::InitializeFunctionSymbolTable();

    for (int f = Flavour::Pascal; f <= Flavour::C; ++f)
        reserveRecords(keywordTable(f));
    // Sorting waits until the tables are filled, because lookup bisects them by name id.
    InitializeLangSymbolTables();
    for (int f = Flavour::Pascal; f <= Flavour::C; ++f)
        SortSymbolTable(keywordTable(f));

    reserveRecords(userTable());

    globalStack.resize(kStackGrowth);
    localStack.resize(kStackGrowth);

    Macro::InitializeErrorMessages();

    runNesting = 0;
    Macro::loadSettings();
}

Macro::~Macro()
{
    // A subclass is already destroyed at this point, so it has to save its own settings in its own
    // destructor.
    Macro::saveSettings();

    closeModelessDialogs();

    // Variables own their storage; nothing else releases it.
    for (qint32 i = localCount - 1; i >= 0; --i)
        localStack[std::size_t(i)].variable.deleteArray();
    for (qint32 i = globalCount - 1; i >= 0; --i)
        globalStack[std::size_t(i)].variable.deleteArray();

    // Deleting a QFile also closes it.
    qDeleteAll(openBinaryFiles);
    openBinaryFiles.clear();
}

void Macro::closeModelessDialogs()
{
    // The list is moved out first, so closing a dialog cannot disturb the loop by changing the
    // member.
    const std::vector<QPointer<QObject>> open = std::move(openModelessDialogs);
    openModelessDialogs.clear();
    for (const QPointer<QObject> &dialog : open) {
        // A dialog already destroyed leaves a null QPointer; the cast then yields null and the
        // entry is skipped.
        if (auto *modeless = dynamic_cast<ModelessDialog *>(dialog.data()))
            modeless->closeQuietly();
    }
}

void Macro::loadSettings()
{
    Settings settings(kVespolarDomain, kVespolarProduct);
    declarationsRequired = settings.readBool(kDeclarationRequiredKey, false);
    degrees = settings.readBool(kDegreesKey, false);
    const int language = settings.readInt(kDefaultLanguageKey, Flavour::C);
    // The flavour serves as a symbol table index, so a stored number outside Pascal to C falls
    // back to C.
    defaultFlavour
        = qint16((language >= Flavour::Pascal && language <= Flavour::C) ? language : Flavour::C);
    dialogLocation.setX(settings.readInt(kDialogLocXKey, 100));
    dialogLocation.setY(settings.readInt(kDialogLocYKey, 100));
}

void Macro::saveSettings()
{
    Settings settings(kVespolarDomain, kVespolarProduct);
    settings.write(kDeclarationRequiredKey, declarationsRequired);
    settings.write(kDegreesKey, degrees);
    settings.write(kDefaultLanguageKey, int(defaultFlavour));
    settings.write(kDialogLocXKey, dialogLocation.x());
    settings.write(kDialogLocYKey, dialogLocation.y());
}

// Payload classes; keep in the order of the token codes in MacroTypes.h.
int Macro::TokenClass()
{
    // The answer may depend on the current code alone, because payloadClass() asks once per code
    // and remembers it.
    switch (currentCode) {
    case Token::Unresolved:
    case Token::VariableName:
    case Token::Number:
    case Token::StringLiteral:
        return currentCode;
    case Token::UserProcedure:
    case Token::UserFunction:
    case Token::PlugInFunction:
        return Token::UserFunction;
    case Token::BuiltInCommand:
    case Token::BuiltInNumericFunction:
    case Token::BuiltInStringFunction:
        return Token::BuiltInCommand;
    default:
        return currentCode;
    }
}

void Macro::updateAllWindows() { }

void makeReferenceVariable(Variable &v, const StackLocation &target)
{
    v.type = VariableType::Reference;
    v.reference = false;
    // Clears the whole value first, as the flag and index fill only its first five bytes.
    v.value.bits = 0;
    const unsigned char flag = target.global ? 1 : 0;
    std::memcpy(v.value.stackLocation, &flag, 1);
    // The index starts at byte 1, which is unaligned, hence memcpy. Global record 7 is stored as a
    // byte 1 followed by the four bytes of 7.
    std::memcpy(v.value.stackLocation + 1, &target.index, sizeof target.index);
}

StackLocation referencedLocation(const Variable &v)
{
    unsigned char flag = 0;
    StackLocation location;
    std::memcpy(&flag, v.value.stackLocation, 1);
    std::memcpy(&location.index, v.value.stackLocation + 1, sizeof location.index);
    location.global = flag != 0;
    return location;
}
