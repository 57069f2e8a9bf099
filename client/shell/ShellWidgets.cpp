/*
 * Draws and styles the buttons and marks of the workspace frame and reports the menu toggle's
 * state to assistive technology. A NavButton owns its optional CaretMark and recolours it together
 * with its own glyph whenever its active state changes. The brand mark is cut out of the full logo
 * image at run time. The toggle keeps its open state in the button's checked flag, which
 * MenuToggleAccessible reads on request and a state-change event announces.
 */
#include "shell/ShellWidgets.h"
#include "common/ButtonText.h"
#include "common/Branding.h"
#include "common/Glyph.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>

namespace qv::shell {

namespace {

const QColor kGlyphIdle(0x64, 0x74, 0x8B);
const QColor kGlyphActive(0x4F, 0x46, 0xE5);

// Presents the toggle as a menu button, with checked meaning expanded. The casts to QPushButton
// rely on menuToggleFactory() creating this for MenuToggleButton objects alone.
class MenuToggleAccessible : public QAccessibleWidget {
public:
    explicit MenuToggleAccessible(QWidget* w)
        : QAccessibleWidget(w, QAccessible::ButtonMenu)
    {
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = static_cast<QPushButton*>(widget())->isChecked();
        // Kept as the exact opposite, so a reader never gets both or neither.
        s.collapsed = !s.expanded;
        return s;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString name = widget()->accessibleName();
            return name.isEmpty() ? QStringLiteral("Menu") : name;
        }
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        // click() flips the checked flag and emits toggled, the same path as a mouse click.
        if (name == pressAction())
            static_cast<QPushButton*>(widget())->click();
    }
};

// Qt asks each installed factory by class name; null leaves the object to the others. The string
// must match the class with its namespaces, so renaming or moving the class means changing it
// here, or the button falls back to Qt's default interface.
QAccessibleInterface* menuToggleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("qv::shell::MenuToggleButton") && object && object->isWidgetType())
        return new MenuToggleAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

CaretMark::CaretMark(QWidget* parent)
    : QWidget(parent)
    , m_color(0x94, 0xA3, 0xB8)
{
    // Lets a click on the caret reach the button beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(16, 16);
}

void CaretMark::setTurned(bool turned)
{
    m_turned = turned;
    update();
}

void CaretMark::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void CaretMark::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // With the origin at the centre, the half turn keeps the glyph in place, and it is drawn from
    // -8 to 8.
    p.translate(width() / 2.0, height() / 2.0);
    if (m_turned)
        p.rotate(180);
    const QPixmap glyph = glyphIcon(QStringLiteral("chevron-up"), m_color, 16).pixmap(QSize(16, 16), devicePixelRatioF());
    p.drawPixmap(QRectF(-8, -8, 16, 16), glyph, QRectF(glyph.rect()));
}

namespace {

// The symbol of the brand logo: the bounding box of its coloured pixels above the caption.
QPixmap logoSymbol(int logicalHeight, qreal dpr)
{
    // ARGB32 lets each scan line be read as QRgb values.
    const QImage logo = brandLogo(256, 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
    // Rows from here down count as caption. For an image 256 pixels high this is 179, so rows 0 to
    // 178 are searched.
    const int captionTop = logo.height() * 7 / 10;
    QRect box;
    for (int y = 0; y < captionTop; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(logo.constScanLine(y));
        for (int x = 0; x < logo.width(); ++x) {
            const QRgb px = line[x];
            // Counts a pixel that is not nearly transparent and has at least one channel below
            // 200: (255, 150, 150) counts, the near-white (230, 240, 250) does not.
            if (qAlpha(px) > 32 && (qRed(px) < 200 || qGreen(px) < 200 || qBlue(px) < 200))
                box |= QRect(x, y, 1, 1);
        }
    }
    // Scaled in device pixels, then tagged with the ratio: height 34 at ratio 1.5 gives 51 pixels
    // that still show as 34. If no pixel counted, the whole logo is used. The target is a square,
    // so a symbol wider than tall ends up lower than the height asked for.
    const int px = qRound(logicalHeight * dpr);
    QPixmap pm = QPixmap::fromImage((box.isEmpty() ? logo : logo.copy(box))
                                        .scaled(px, px, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pm.setDevicePixelRatio(dpr);
    return pm;
}

} // namespace

BrandMark::BrandMark(int height, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("brandMark"));
    setAccessibleName(QStringLiteral("Quorvix"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* symbol = new QLabel(this);
    symbol->setPixmap(logoSymbol(height, devicePixelRatioF()));
    auto* name = new QLabel(QStringLiteral("Quorvix"), this);
    name->setObjectName(QStringLiteral("brandName"));
    name->setStyleSheet(QStringLiteral("font-size: 19px; font-weight: 800; color: #111827;"));
    row->addWidget(symbol);
    row->addWidget(name);
}

NavButton::NavButton(const QString& label, const QString& glyph, const QString& kind, bool caret, QWidget* parent)
    : QPushButton(buttonText(label), parent)
    , m_label(label)
    , m_glyph(glyph)
{
    setAccessibleName(label);
    // ShellSidebar::setActive() compares this with "group" to skip group titles.
    setProperty("nav", kind);
    setProperty("active", false);
    setCursor(Qt::PointingHandCursor);
    // Reachable with Tab, but a mouse click does not move the focus here.
    setFocusPolicy(Qt::TabFocus);
    setIconSize(QSize(20, 20));
    if (caret) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 12, 0);
        row->addStretch(1);
        m_caret = new CaretMark(this);
        row->addWidget(m_caret, 0, Qt::AlignVCenter);
    }
    // Comes after the caret is created, so that the caret gets its idle colour too.
    updateGlyph();
}

void NavButton::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    setProperty("active", active);
    // Style sheet rules that test a property are not re-evaluated when it changes; polishing again
    // makes the new "active" value show.
    style()->unpolish(this);
    style()->polish(this);
    updateGlyph();
    update();
}

void NavButton::updateGlyph()
{
    if (!m_glyph.isEmpty())
        setIcon(glyphIcon(m_glyph, m_active ? kGlyphActive : kGlyphIdle));
    if (m_caret)
        m_caret->setColor(m_active ? kGlyphActive : QColor(0x94, 0xA3, 0xB8));
}

MenuToggleButton::MenuToggleButton(QWidget* parent)
    : QPushButton(parent)
{
    // A static local, so the factory is installed once however many toggles are created.
    static const bool installed = [] {
        QAccessible::installFactory(menuToggleFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setCheckable(true);
    setObjectName(QStringLiteral("menuToggle"));
    setAccessibleName(QStringLiteral("Menu"));
    setToolTip(QStringLiteral("Menu"));
    setIcon(glyphIcon(QStringLiteral("menu"), QColor(0x11, 0x18, 0x27), 22));
    setIconSize(QSize(22, 22));
    setCursor(Qt::PointingHandCursor);
    connect(this, &QPushButton::toggled, this, [this] {
        // The flags name which states changed, not their new values. Both flip together, and the
        // reader then asks state() for the values.
        QAccessible::State changed;
        changed.expanded = true;
        changed.collapsed = true;
        QAccessibleStateChangeEvent ev(this, changed);
        QAccessible::updateAccessibility(&ev);
    });
}

InitialsBadge::InitialsBadge(int diameter, QWidget* parent)
    : QPushButton(parent)
{
    setFixedSize(diameter, diameter);
    setCursor(Qt::PointingHandCursor);
    setProperty("badge", true);
}

void InitialsBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0, QColor(0x4F, 0x46, 0xE5));
    g.setColorAt(1, QColor(0x08, 0x91, 0xB2));
    p.setBrush(g);
    p.setPen(underMouse() ? QPen(QColor(0xC7, 0xD2, 0xFE), 2) : Qt::NoPen);
    // Inset by one so that the 2-wide hover outline, centred on the edge, is not cut off.
    p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    QFont f = font();
    // Three eighths of the height, but at least 11: a badge of 38 gets 14, one of 28 would get 10
    // and is raised to 11.
    f.setPixelSize(qMax(11, height() * 3 / 8));
    f.setWeight(QFont::Bold);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace qv::shell
