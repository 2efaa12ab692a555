// The dialogs a program poses: item lists bound to its variables, radio
// lists, the two-button choice and the alert.

#include "interpreter/Macro.h"
#include "interpreter/builtins/UserDialog.h"

#include <QApplication>

namespace {

constexpr int kWrapWidth = 60;

// The items a dialog built-in has read: labels, variable locations and
// element indices, with the number held.
struct DialogItems
{
    int count = 0;
    UserDialog::Labels labels;
    UserDialog::Locations locations;
    UserDialog::Indices indices {};
};

bool aborted(const Macro &m) { return m.currentCode == Token::Aborted; }

bool isRadioKind(qint32 code)
{
    return code == VariableType::Int || code == VariableType::Bool || code == VariableType::BoolArray;
}

// Reads ", label, variable [index] [, include]" items up to the closing
// ")". Radio lists take integer, boolean and boolean-array variables and
// declare unknown names as booleans; the others take any variable and
// declare reals. False, after the report, on any error.
bool readItems(Macro &m, bool radio, bool withInclude, DialogItems &items)
{
    const Msg notAVariable = radio ? Msg::BooleanVariableExpected : Msg::NumericOrStringExpressionExpected;
    m.GetToken();
    while (m.currentCode == Token::Comma) {
        if (items.count >= UserDialog::kMaxItems) {
            m.MacroError(m.message(Msg::RightArrayParenExpected), false);
            return false;
        }
        const auto slot = std::size_t(items.count);
        m.GetStringExpression(items.labels[slot]);
        m.GetComma();
        if (aborted(m))
            return false;
        m.GetToken();
        if (m.currentCode == Token::Unresolved) {
            m.AddToGlobalStack(radio ? VariableType::Bool : VariableType::Double, 0);
            if (aborted(m))
                return false;
        }
        if (m.currentCode != Token::VariableName) {
            if (!aborted(m))
                m.MacroError(m.message(notAVariable), true);
            return false;
        }
        const StackLocation location = m.currentLocation;
        const qint32 kind = m.currentValue.type.code;
        if (radio && !isRadioKind(kind)) {
            m.MacroError(m.message(Msg::BooleanVariableExpected), true);
            return false;
        }
        int index = 0;
        if (kind >= VariableType::ShortArray && kind <= VariableType::ArrayList) {
            m.GetToken();
            if (m.currentCode != Token::LeftBracket && m.currentCode != Token::LeftParen) {
                m.MacroError(m.message(Msg::NumericOrStringExpressionExpected), true);
                return false;
            }
            Variable array;
            m.GetStackVariable(location, array);
            m.GetSingleDimensionArrayIndex(index, array);
            m.GetRightArrayParen();
            if (aborted(m))
                return false;
        }
        bool include = true;
        if (withInclude) {
            m.GetComma();
            m.GetBool(include);
            if (aborted(m))
                return false;
        }
        m.GetToken();
        if (include) {
            items.locations[slot] = location;
            items.indices[slot] = index;
            ++items.count;
        }
    }
    if (m.currentCode != Token::RightParen) {
        if (!aborted(m))
            m.MacroError(m.message(Msg::RightArrayParenExpected), false);
        return false;
    }
    return true;
}

// "( introduction, items )" read and the user or radio dialog posed.
// Cancelling ends the run quietly; a radio list without Cancel that is
// rejected all the same changes nothing and the run goes on.
void poseItems(Macro &m, bool radio, bool withInclude, bool withCancel)
{
    QString introduction;
    DialogItems items;
    m.GetLeftParen();
    m.GetStringExpression(introduction);
    if (aborted(m) || !readItems(m, radio, withInclude, items))
        return;
    Macro::FilterIntroductionString(introduction);
    bool cancelled = false;
    if (radio)
        RadioDialog(m).PoseRadioDialog(introduction, items.count, items.labels, items.locations,
                                       items.indices, withCancel, cancelled);
    else
        UserDialog(m).PoseUserDialog(introduction, items.count, items.labels, items.locations,
                                     items.indices, cancelled);
    if (cancelled && withCancel)
        m.currentCode = Token::Aborted;
}

} // namespace

void Macro::DoPoseDialog() { poseItems(*this, false, false, true); }

void Macro::DoVariableDialog() { poseItems(*this, false, true, true); }

void Macro::DoRadioDialog() { poseItems(*this, true, false, true); }

void Macro::DoVariableRadioDialog(bool withCancel) { poseItems(*this, true, true, withCancel); }

// The dialog stays open and the run goes on; OK later writes its values and
// runs the program text.
void Macro::DoPoseModelessDialog()
{
    QString program;
    QString introduction;
    DialogItems items;
    GetLeftParen();
    GetStringExpression(program);
    GetComma();
    GetStringExpression(introduction);
    if (aborted(*this) || !readItems(*this, false, false, items))
        return;
    FilterIntroductionString(introduction);
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    (new ModelessDialog(*this))
        ->PoseModelessDialog(program, introduction, items.count, items.labels, items.locations, items.indices);
}

void Macro::DoAlert()
{
    QString text;
    GetWriteParameters(text);
    if (aborted(*this))
        return;
    FilterIntroductionString(text);
    const DialogItems none;
    bool cancelled = false;
    UserDialog(*this).PoseUserDialog(text, 0, none.labels, none.locations, none.indices, cancelled);
    if (cancelled)
        currentCode = Token::Aborted;
}

void Macro::DoChoiceDialog()
{
    QString prompt;
    QString left;
    QString right;
    GetLeftParen();
    GetStringExpression(prompt);
    GetComma();
    GetStringExpression(left);
    GetComma();
    GetStringExpression(right);
    GetComma();
    if (aborted(*this))
        return;
    GetToken();
    if (currentCode == Token::Unresolved) {
        AddToGlobalStack(VariableType::Bool, 0);
        if (aborted(*this))
            return;
    }
    if (currentCode != Token::VariableName) {
        if (!aborted(*this))
            MacroError(message(Msg::NumericVariableExpected), true);
        return;
    }
    const StackLocation answer = currentLocation;
    GetRightParen();
    if (aborted(*this))
        return;
    FilterIntroductionString(prompt);
    bool rejected = true;
    UserDialog(*this).PoseChoiceDialog(prompt, left, right, rejected);

    // Whatever the variable held, it now holds the answer as a boolean.
    Variable chosen { VariableType::Bool };
    chosen.value.bits = 0;
    chosen.value.boolValue = !rejected;
    SetStackVariable(answer, chosen);
}

void Macro::FilterIntroductionString(QString &text)
{
    while (text.startsWith(QLatin1Char('\n')) || text.startsWith(QLatin1Char('\r')))
        text.remove(0, 1);

    // Long lines wrap after the last blank within the width; measuring of a
    // line goes on from its second character.
    qsizetype s = 0;
    qsizetype p = 0;
    do {
        p = s < text.size() ? text.indexOf(QLatin1Char('\n'), s) : -1;
        if (p < 0)
            p = text.size();
        if (p - s <= kWrapWidth) {
            s = p + 2;
            continue;
        }
        const qsizetype lineStart = s > 0 ? text.lastIndexOf(QLatin1Char('\n'), s - 1) + 1 : 0;
        const qsizetype a = text.lastIndexOf(QLatin1Char(' '), s + kWrapWidth);
        if (a > 0 && a >= lineStart) {
            text.insert(a + 1, QLatin1Char('\n'));
            s = a + 3;
        } else {
            s = p + 2;
        }
    } while (p < text.size());

    // A line's leading blanks are balanced at its end, line after line,
    // until a line starts without one.
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype blanks = 0;
        while (start + blanks < text.size() && text[start + blanks] == QLatin1Char(' '))
            ++blanks;
        if (blanks == 0)
            break;
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        text.insert(end, QString(blanks, QLatin1Char(' ')));
        start = end + blanks + 1;
    }
}
