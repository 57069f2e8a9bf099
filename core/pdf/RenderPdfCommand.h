#pragma once

// `quorvix render-pdf RECORD.json OUT.pdf [--paper a4|a5|80mm|58mm] [--company-name NAME]`: renders a
// stored document record to a PDF on a paper without a display or a service (bank details as the
// document holds them).
namespace qv {

inline constexpr const char* kRenderPdfCommand = "render-pdf";

// argv[1] is "render-pdf". Creates its own QGuiApplication (offscreen). Returns the exit code:
// 0 done, 1 unreadable or invalid input or a failed write (nothing written), 2 wrong usage.
int runRenderPdfCommand(int argc, char** argv);

} // namespace qv
