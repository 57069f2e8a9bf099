/*
 * Stores one user's print choices in a QSettings group and reads them back with defaults. load and
 * save walk the same list of document kinds and use the same key names, so a new field has to be
 * added to both. Numbers are clamped on reading, so a missing or odd stored value still comes out
 * in range.
 */
#include "billing/DocumentPrintSettings.h"

#include "rules/DocumentKinds.h"

#include <QSettings>

#include <algorithm>

namespace qv::printing {

namespace {

constexpr auto kGroup = "printing";

} // namespace

Paper PrintSettings::paperFor(const QString& kind) const
{
    return papers.value(billing::documentKind(kind).key, Paper::A4);
}

PrintSettings PrintSettings::load()
{
    QSettings settings;
    settings.beginGroup(QLatin1String(kGroup));
    PrintSettings s;
    for (const billing::DocumentKind& kind : billing::documentKinds()) {
        // Text that names no paper leaves the kind out of the map, and paperFor then answers A4.
        if (const std::optional<Paper> paper = paperFromKey(settings.value(QStringLiteral("paper/") + kind.key).toString()))
            s.papers.insert(kind.key, *paper);
    }
    s.printer = settings.value(QStringLiteral("printer")).toString();
    s.withoutAsking = settings.value(QStringLiteral("withoutAsking"), false).toBool();
    // Unreadable text converts to 0 and becomes 1 copy; 500 becomes 99.
    s.copies = std::clamp(settings.value(QStringLiteral("copies"), 1).toInt(), 1, 99);
    s.duplex = std::clamp(settings.value(QStringLiteral("duplex"), 0).toInt(), 0, 3);
    s.grayscale = settings.value(QStringLiteral("grayscale"), false).toBool();
    s.taxInvoiceCopies = std::clamp(settings.value(QStringLiteral("taxInvoiceCopies"), 1).toInt(), 1, 3);
    return s;
}

void PrintSettings::save() const
{
    QSettings settings;
    settings.beginGroup(QLatin1String(kGroup));
    // Writes a paper for every kind, so one that was never set is stored as A4.
    for (const billing::DocumentKind& kind : billing::documentKinds())
        settings.setValue(QStringLiteral("paper/") + kind.key, paperKey(paperFor(kind.key)));
    settings.setValue(QStringLiteral("printer"), printer);
    settings.setValue(QStringLiteral("withoutAsking"), withoutAsking);
    settings.setValue(QStringLiteral("copies"), copies);
    settings.setValue(QStringLiteral("duplex"), duplex);
    settings.setValue(QStringLiteral("grayscale"), grayscale);
    settings.setValue(QStringLiteral("taxInvoiceCopies"), taxInvoiceCopies);
}

QJsonArray PrintSettings::copyKeys() const
{
    static const char* const kKeys[] = {"original", "duplicate", "triplicate"};
    QJsonArray out;
    // Clamped again because the field is public and the loop indexes three keys: 2 gives
    // "original" and "duplicate", 0 still gives "original".
    for (int i = 0; i < std::clamp(taxInvoiceCopies, 1, 3); ++i)
        out.append(QLatin1String(kKeys[i]));
    return out;
}

} // namespace qv::printing
