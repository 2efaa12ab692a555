#pragma once
// One kind of acquisition hardware as the device search sees it: a step that
// finds the devices of its kind and keeps the kind's device object.

#include <memory>

class Digitizer;
struct DigitizerDescription;

class DigitizerKindStep
{
public:
    // The kinds in search order, and their codes in the device table.
    enum Slot : int { HEKASlot = 0, DigidataSlot = 1, NISlot = 2, kSlots = 3 };
    static constexpr int kHEKAKind = 88;
    static constexpr int kDigidataKind = 1320;
    static constexpr int kNIKind = 6251;
    static constexpr int kTableSize = 20; // records one search may report

    virtual ~DigitizerKindStep();

    // 88, 1320 or 6251.
    virtual int kind() const = 0;
    // Searches for devices of this kind. device is the kind's device object (null before
    // the first search); the step may replace it with a new object. Fills up to
    // kTableSize records of table and sets count to the number filled.
    virtual void search(std::shared_ptr<Digitizer> &device, int &count, DigitizerDescription *table) = 0;
    // Called before the kind's device is initialised as the current digitizer.
    virtual void prepare(Digitizer &device);

    // The slot of a kind code; -1 for any other code (the simulated device).
    static int slotOfKind(int kind);
};
