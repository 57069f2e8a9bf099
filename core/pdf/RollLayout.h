#pragma once
#include "pdf/DocumentPdfParts.h"

// Internal to the document renderer: a billing document as a thermal-roll receipt, one column from
// top to bottom. Lengths in millimetres from the roll's top left edge.
namespace qv::pdf {

struct RollSpec {
    double width;         // the paper
    double left, right;   // the printable column (a 203 dpi head prints 576 dots on 80 mm, 384 on 58 mm)
    double body, small;   // font sizes in points; nothing is smaller than 7
    double name, title, total;
    bool lineDetails;     // HSN/SAC and tax rate on a second line under each item
    bool amountInWords;
    double qrSide;        // the UPI code's least side
    double logoWidth, logoHeight; // the box the logo is fitted into
};

RollSpec roll80();
RollSpec roll58();

// Draws the receipt from the top; returns the length of roll it takes, its bottom margin included.
// On a canvas that draws nothing it only measures.
double drawRoll(Canvas& canvas, const DrawnDocument& doc, const RollSpec& spec);

} // namespace qv::pdf
