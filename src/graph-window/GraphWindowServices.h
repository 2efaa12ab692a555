#pragma once

// What graph windows ask of the application above them. The application implements it and
// installs itself at start-up; without one the answers are the plain defaults.

class GraphWindowServices
{
public:
    virtual ~GraphWindowServices() = default;

    // A recorded-data kind: such a file opens as a converted copy.
    virtual bool isDigitizedType(unsigned int kind) = 0;
};

// The installed services, or none.
GraphWindowServices* graphWindowServices();
// Not owned; null removes them.
void installGraphWindowServices(GraphWindowServices* services);
