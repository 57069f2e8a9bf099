// Entry point of libquorvix-pdf.so for the program's `render-pdf` command.
#include "app/Modules.h"
#include "common/Branding.h"
#include "pdf/RenderPdfCommand.h"

#include <cstring>

namespace {

const qv::modules::Pdf kPdf{&qv::runRenderPdfCommand};

} // namespace

extern "C" Q_DECL_EXPORT const void* quorvix_pdf_module(const char* version)
{
    return std::strcmp(version, qv::kProductVersion) == 0 ? &kPdf : nullptr;
}
