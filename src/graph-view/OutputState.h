#pragma once

// The runtime output values: what kind of picture, printout or copy is being drawn, and the
// scale of every size in points and pixels. On screen every flag is false and the scale 1.0.

struct OutputState {
    bool drawingForOutput = false;   // a printout, exported picture or clipboard picture
    bool recordingPict = false;      // a picture is being recorded with picture comments
    bool writingSvg = false;         // an SVG picture is being written
    bool vectorOutput = false;       // a recorded or SVG picture
    bool fontScaledOutput = false;   // pixmap, recorded, SVG and clipboard output
    bool printingOutput = false;     // printing
    double outputScale = 1.0;        // multiplies sizes in points and pixels
};

// The record in use: the library's own unless a higher layer installed one.
OutputState& outputState();
// Installs the record the accessor returns (not owned); null restores the library's own.
void installOutputState(OutputState* state);
