#pragma once
#include "pdf/TextMetrics.h"

#include <QColor>

// The page and palette the reports share (financial report, statement of account, GST returns
// summary), in millimetres on A4, so that they look alike.
namespace qv::pdf::report {

inline constexpr double kLeft = 14;
inline constexpr double kRight = 196;
inline constexpr double kWidth = kRight - kLeft;
inline constexpr double kBottom = 281; // page height less 16
inline constexpr double kTop = 18;

inline const QColor kInk(17, 24, 39);
inline const QColor kMuted(82, 92, 110);
inline const QColor kLabel(92, 103, 120);
inline const QColor kCardBorder(224, 230, 240);
inline const QColor kCardFill(248, 250, 252);
inline const QColor kHeaderFill(239, 244, 251);
inline const QColor kHeaderInk(34, 42, 56);
inline const QColor kRowInk(37, 48, 66);
inline const QColor kRule(238, 242, 247);

inline const TextStyle kCell{false, 8.5};
inline const TextStyle kBoldCell{true, 8.5};

} // namespace qv::pdf::report
