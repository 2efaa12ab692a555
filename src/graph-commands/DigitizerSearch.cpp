// The device search and initialisation of the graph interpreter: "SearchForDigitizers" runs the
// kind steps behind a progress panel and lists what they find, "InitializeDigitizer" makes one
// device current and falls back to the simulated device when that fails.

#include "graph-commands/GraphMacro.h"

#include "calculator/VesCalcApplication.h"
#include "framework/MainWindow.h"
#include "framework/WindowManager.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QProgressBar>
#include <QProgressDialog>
#include <QScreen>

#include <algorithm>
#include <cstring>

DigitizerKindStep::~DigitizerKindStep() = default;

void DigitizerKindStep::prepare(Digitizer &) { }

int DigitizerKindStep::slotOfKind(int kind)
{
    switch (kind) {
    case kHEKAKind:
        return HEKASlot;
    case kDigidataKind:
        return DigidataSlot;
    case kNIKind:
        return NISlot;
    default:
        return -1;
    }
}

// A null step or one with an unknown kind code is refused with false, and the slots stay as they
// were. An accepted step replaces and destroys the slot's previous step, while the kind's device
// object is kept.
bool GraphMacro::setDigitizerKindStep(std::unique_ptr<DigitizerKindStep> step)
{
    const int slot = step ? DigitizerKindStep::slotOfKind(step->kind()) : -1;
    if (slot < 0)
        return false;
    kindSteps[std::size_t(slot)] = std::move(step);
    return true;
}

void GraphMacro::deleteDigitizer()
{
    if (!digitizer)
        return;
    // The kind's slot holds a second reference to the same object. Without this loop the device
    // would stay alive, and a later initialisation could pick it up again.
    for (std::shared_ptr<Digitizer> &device : kindDevices) {
        if (device == digitizer)
            device.reset();
    }
    digitizer.reset();
}

void GraphMacro::useSimulatedDigitizer(int deviceIndex)
{
    digitizer = std::make_shared<Digitizer>();
    digitizer->initializeDigitizer(deviceIndex);
}

// Never returns null: the first use without a current device creates the simulated one with index
// 0.
std::shared_ptr<Digitizer> GraphMacro::sharedDigitizer()
{
    if (!digitizer)
        useSimulatedDigitizer(0);
    return digitizer;
}

Digitizer &GraphMacro::currentDigitizer() { return *sharedDigitizer(); }

namespace {

// Runs the step of one slot, if any, and appends what it reports to the table.
void runKindStep(DigitizerKindStep *step, std::shared_ptr<Digitizer> &device, int &count,
                 DigitizerDescription *table, int tableSize)
{
    if (!step)
        return;
    // The step writes into a buffer of its own, so it may fill its full kTableSize records however
    // little room the shared table has left.
    DigitizerDescription found[DigitizerKindStep::kTableSize] {};
    int foundCount = 0;
    step->search(device, foundCount, found);
    foundCount = std::clamp(foundCount, 0, int(DigitizerKindStep::kTableSize));
    // count runs on from one kind to the next: after three devices of an earlier kind, the first
    // one found here becomes record 3. Records that no longer fit in the table are dropped.
    for (int i = 0; i < foundCount && count < tableSize; ++i) {
        // Ends the name within its array, even if the step filled every byte.
        found[i].name[sizeof found[i].name - 1] = '\0';
        table[count++] = found[i];
    }
}

// The modal panel shown while the steps run.
class SearchProgress
{
public:
    SearchProgress()
        : dialog(GraphMacro::tr("Scanning for digitizers"), QString(), 0, 5, nullptr,
                 Qt::Tool | Qt::FramelessWindowHint)
    {
        dialog.setObjectName(QStringLiteral("digitizerProgress"));
        dialog.setWindowModality(Qt::ApplicationModal);
        auto *label = new QLabel(GraphMacro::tr("Scanning for digitizers"));
        label->setFont(VesCalcApplication::dialogFont(75));
        label->setAlignment(Qt::AlignCenter);
        dialog.setLabel(label);
        dialog.setCancelButton(nullptr);
        auto *bar = new QProgressBar;
        bar->setTextVisible(false);
        dialog.setBar(bar);
        dialog.setRange(0, 5);
        // Without these two settings the dialog would hide or reset itself on reaching its
        // maximum; it is meant to stay until the object is destroyed.
        dialog.setAutoClose(false);
        dialog.setAutoReset(false);
        // Zero shows the panel at once instead of after the dialog's usual delay.
        dialog.setMinimumDuration(0);
        QPalette palette = dialog.palette();
        palette.setColor(QPalette::Window, QColor(QStringLiteral("darkblue")));
        palette.setColor(QPalette::WindowText, QColor(QStringLiteral("white")));
        dialog.setPalette(palette);
        dialog.setAutoFillBackground(true);
        // The size must be settled before the placement below, which centres the frame by its
        // geometry when there is no main window.
        dialog.adjustSize();
        if (gMainWindow) {
            if (QWidget *frame = WindowManager::frameOf(gMainWindow))
                dialog.move(frame->pos() + QPoint(360, 190));
        } else if (QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect placed = dialog.frameGeometry();
            placed.moveCenter(screen->availableGeometry().center());
            dialog.move(placed.topLeft());
        }
        dialog.show();
    }
    // For a modal dialog, setValue also processes pending events, which lets the panel be painted
    // between the blocking searches.
    void step(int value) { dialog.setValue(value); }

private:
    QProgressDialog dialog;
};

} // namespace

void GraphMacro::searchForHEKADigitizers(int &count)
{
    runKindStep(kindSteps[DigitizerKindStep::HEKASlot].get(), kindDevices[DigitizerKindStep::HEKASlot],
                count, deviceTable.data(), kDeviceTableSize);
}

void GraphMacro::searchForDigidata1320Digitizers(int &count)
{
    runKindStep(kindSteps[DigitizerKindStep::DigidataSlot].get(),
                kindDevices[DigitizerKindStep::DigidataSlot], count, deviceTable.data(), kDeviceTableSize);
}

void GraphMacro::searchForNIDigitizers(int &count)
{
    runKindStep(kindSteps[DigitizerKindStep::NISlot].get(), kindDevices[DigitizerKindStep::NISlot], count,
                deviceTable.data(), kDeviceTableSize);
}

void GraphMacro::DoSearchForDigitizers()
{
    StackLocation countLocation;
    StackLocation namesLocation;
    GetLeftParen();
    GetNumericVariable(countLocation);
    GetComma();
    GetDeclaredVariable(namesLocation);
    GetRightParen();
    if (currentCode == Token::Aborted)
        return;

    // The name array is allocated before anything is searched, so a memory failure leaves the
    // earlier device table and its count usable.
    Variable names(VariableType::StringArray);
    names.resizeStringArray(kDeviceTableSize);
    if (names.size() != unsigned(kDeviceTableSize)) {
        names.deleteArray();
        MacroError(message(Msg::NotEnoughMemory), true);
        return;
    }

    int count = 0;
    // The old list is dropped first. deviceCount stays 0 until the steps are done, so no index is
    // accepted for a half-filled table.
    deviceTable.fill(DigitizerDescription {});
    deviceCount = 0;
    {
        // The inner scope takes the panel down before the results are stored.
        SearchProgress progress;
        progress.step(0);
        searchForHEKADigitizers(count);
        progress.step(1);
        searchForDigidata1320Digitizers(count);
        progress.step(1);
        progress.step(2);
        searchForNIDigitizers(count);
        progress.step(3);
        progress.step(4);
    }
    deviceCount = count;

    for (int i = 0; i < count; ++i) {
        const char *name = deviceTable[std::size_t(i)].name;
        // The length is bounded by the array size, so the read cannot run past the name field.
        names.setString(unsigned(i), QString::fromLatin1(name, qsizetype(strnlen(name, sizeof deviceTable[0].name))));
    }
    SetStackIntValue(countLocation, count);
    SetStackVariable(namesLocation, names);
}

// The argument is a zero-based row of the last search's table. The row gives the kind, which
// selects the device object, and the index that object uses for the device itself.
void GraphMacro::DoInitializeDigitizer()
{
    int index = 0;
    GetLeftParen();
    GetInt(index);
    GetRightParen();
    if (currentCode == Token::Aborted)
        return;

    // An index outside the last search's results is not an error: the simulated device takes over,
    // with index 0.
    if (index < 0 || index >= deviceCount) {
        useSimulatedDigitizer(0);
        return;
    }
    const DigitizerDescription &record = deviceTable[std::size_t(index)];
    const int deviceIndex = record.deviceIndex;
    const int slot = DigitizerKindStep::slotOfKind(record.digitizerKind);
    std::shared_ptr<Digitizer> selected;
    // A kind code without a slot stands for the simulated device, which is the plain Digitizer
    // class.
    if (slot < 0) {
        selected = std::make_shared<Digitizer>();
    } else {
        selected = kindDevices[std::size_t(slot)];
        if (selected && kindSteps[std::size_t(slot)])
            kindSteps[std::size_t(slot)]->prepare(*selected);
    }
    if (!selected) {
        // A kind without a device object: as a failed initialisation.
        useSimulatedDigitizer(deviceIndex);
        return;
    }
    // The kind's slot keeps its reference, so from here the device is held both there and as the
    // current digitizer.
    digitizer = std::move(selected);
    // Zero means success.
    if (digitizer->initializeDigitizer(deviceIndex) == 0)
        return;
    deleteDigitizer();
    useSimulatedDigitizer(deviceIndex);
}
