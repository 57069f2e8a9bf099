/*
 * Runs the PDF command when the first argument names it, otherwise the desktop application.
 */
#include "app/Startup.h"
#include "pdf/RenderPdfCommand.h"

#include <cstring>

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], qv::kRenderPdfCommand) == 0)
        return qv::runRenderPdfCommand(argc, argv);
    return qv::runDesktop(argc, argv);
}
