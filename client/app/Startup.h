#pragma once

namespace qv {

// The desktop program: command line, window, local service. Returns the exit code.
int runDesktop(int argc, char** argv);

} // namespace qv
