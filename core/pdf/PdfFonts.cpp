/*
 * Registers the fonts carried as assets on demand and builds the font used for drawing and
 * measuring. A text is scanned for its scripts, the matching files are registered once per
 * process, and the fixed family list lets Qt pick them as fallbacks. Registration state is shared,
 * so it is touched only under the registry mutex, which ensureFontsFor holds for its whole run.
 * Fonts must be registered before a text is measured or drawn.
 */
#include "pdf/PdfFonts.h"

#include "assets/AssetStore.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

namespace qv::pdf {

namespace {

struct ScriptFont {
    QChar::Script script;
    const char* file; // asset name without "-Regular.ttf" / "-Bold.ttf"
    const char* family;
};

// Devanagari comes first: besides Hindi and Marathi it carries the rupee sign.
const ScriptFont kScriptFonts[] = {
    {QChar::Script_Devanagari, "NotoSansDevanagari", "Noto Sans Devanagari"},
    {QChar::Script_Bengali, "NotoSansBengali", "Noto Sans Bengali"},
    {QChar::Script_Tamil, "NotoSansTamil", "Noto Sans Tamil"},
    {QChar::Script_Telugu, "NotoSansTelugu", "Noto Sans Telugu"},
    {QChar::Script_Gujarati, "NotoSansGujarati", "Noto Sans Gujarati"},
    {QChar::Script_Gurmukhi, "NotoSansGurmukhi", "Noto Sans Gurmukhi"},
    {QChar::Script_Kannada, "NotoSansKannada", "Noto Sans Kannada"},
    {QChar::Script_Malayalam, "NotoSansMalayalam", "Noto Sans Malayalam"},
    {QChar::Script_Oriya, "NotoSansOriya", "Noto Sans Oriya"},
};

constexpr auto kPrimaryFamily = "Liberation Sans";

QMutex& registryMutex()
{
    static QMutex mutex;
    return mutex;
}

QHash<QString, bool>& registered()
{
    static QHash<QString, bool> files;
    return files;
}

// The caller must hold registryMutex(), since the set of names has no lock of its own.
void registerAsset(const QString& name)
{
    auto& done = registered();
    if (done.contains(name))
        return;
    // Marked before the lookup, so an asset that is not found is not searched for again.
    done.insert(name, true);
    if (const auto data = assets::find(QStringLiteral("/assets/fonts/") + name))
        QFontDatabase::addApplicationFontFromData(*data);
}

void registerPair(const char* file)
{
    const QString base = QString::fromLatin1(file);
    registerAsset(base + QStringLiteral("-Regular.ttf"));
    registerAsset(base + QStringLiteral("-Bold.ttf"));
}

// Fallback order for Qt, built once. Families are listed whether or not their files are registered
// yet.
const QStringList& families()
{
    static const QStringList list = [] {
        QStringList out{QString::fromLatin1(kPrimaryFamily)};
        for (const auto& f : kScriptFonts)
            out << QString::fromLatin1(f.family);
        out << QStringLiteral("Noto Sans");
        return out;
    }();
    return list;
}

} // namespace

void ensureFontsFor(const QString& text)
{
    QMutexLocker lock(&registryMutex());
    registerPair("LiberationSans");
    bool beyondLatin1 = false;
    for (const QChar ch : text) {
        if (ch.unicode() > 0xFF) {
            beyondLatin1 = true;
            break;
        }
    }
    if (!beyondLatin1)
        return;
    // The rupee sign belongs to no single script, so the loop below would not match it. In "₹500"
    // this line alone brings in the font that carries it.
    registerPair(kScriptFonts[0].file);
    for (const auto& f : kScriptFonts) {
        for (const QChar ch : text) {
            if (ch.script() == f.script) {
                registerPair(f.file);
                break;
            }
        }
    }
}

QFont documentFont(bool bold, double sizePt)
{
    QFont font;
    font.setFamilies(families());
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    // Kerning stays off to agree with the fixed width tables, which add up single advances.
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferOutline);
    font.setPointSizeF(sizePt);
    return font;
}

double fallbackTextWidthEm(const QString& text, bool bold)
{
    ensureFontsFor(text);
    QFont font = documentFont(bold, 10);
    // Replaces the 10 point size. At 1000 pixels per em an advance of 1556 reads as 1.556 em, and
    // the caller scales it to the real size.
    font.setPixelSize(1000);
    return QFontMetricsF(font).horizontalAdvance(text) / 1000.0;
}

} // namespace qv::pdf
