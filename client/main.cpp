#include "app/Modules.h"
#include "app/Startup.h"
#include "pdf/RenderPdfCommand.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    // `quorvix render-pdf …`: the renderer is a library of its own, loaded for this command only.
    if (argc > 1 && std::strcmp(argv[1], qv::kRenderPdfCommand) == 0) {
        QString error;
        const qv::modules::Pdf* pdf = qv::modules::pdf(&error);
        if (!pdf) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        return pdf->renderCommand(argc, argv);
    }
    return qv::runDesktop(argc, argv);
}
