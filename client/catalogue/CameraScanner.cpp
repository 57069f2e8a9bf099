#include "catalogue/CameraScanner.h"

namespace qv {

CameraScanner::CameraScanner(QWidget* parent) : QDialog(parent) {}

} // namespace qv
