/*
 * Supplies the drawing and input pieces of the administrator console: a bar graph painted by hand,
 * helpers that turn dates and records into rich text cells, and the form for a new sales team
 * member. The graph keeps the entries it is given and computes its bars afresh at each paint. The
 * form checks its own fields and then emits a signal; its owner does the saving and reports
 * progress through setAdding and clearFields. Several forms can be kept alike with mirror.
 */
#include "admin/AdminWidgets.h"

#include "common/FormLayout.h"
#include "common/RecordTable.h"
#include "format/Format.h"
#include "admin/AdminText.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace qv {

namespace {
// Height in pixels of a full bar, so a share of 100 percent fills it. The value and label lines
// are placed below it.
constexpr int kTrack = 180;
constexpr int kTextLine = 20;
} // namespace

BarGraph::BarGraph(Kind kind, QColor top, QColor bottom, QWidget* parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_top(top)
    , m_bottom(bottom)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void BarGraph::setEntries(const QJsonArray& entries)
{
    m_entries = entries;
    update();
}

// The height is 180 + 2 * 20 + 12 = 232 px in both hints, as the vertical size policy is fixed;
// the width alone may shrink.
QSize BarGraph::sizeHint() const { return {420, kTrack + 2 * kTextLine + 12}; }
QSize BarGraph::minimumSizeHint() const { return {260, kTrack + 2 * kTextLine + 12}; }

void BarGraph::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // At least 1, so that an empty graph does not divide by zero; the loop below then draws
    // nothing.
    const int n = std::max<int>(1, static_cast<int>(m_entries.size()));
    const double column = double(width()) / n;
    const QList<double> shares = adminui::barPercents(m_entries);
    QFont small = font();
    small.setPixelSize(12);
    for (int i = 0; i < m_entries.size(); ++i) {
        const QJsonObject e = m_entries.at(i).toObject();
        // Half the column, up to 34 px. At a width of 420 with 7 entries a column is 60 px, the
        // bar 30 px, and 15 px stay free on either side.
        const double barWidth = std::min(34.0, column * 0.5);
        const double x = i * column + (column - barWidth) / 2;
        const QRectF track(x, 0, barWidth, kTrack);
        QPainterPath trackPath;
        trackPath.addRoundedRect(track, 8, 8);
        p.fillPath(trackPath, QColor(0xee, 0xf2, 0xf7));
        const double h = kTrack * shares.value(i) / 100.0;
        // y grows downwards, so the bar starts at the track's height less its own and stands on
        // the bottom: a share of 50 gives 90 px from y = 90 to 180.
        const QRectF bar(x, kTrack - h, barWidth, h);
        QLinearGradient fill(bar.topLeft(), bar.bottomLeft());
        fill.setColorAt(0, m_top);
        fill.setColorAt(1, m_bottom);
        QPainterPath barPath;
        barPath.addRoundedRect(bar, 8, 8);
        p.fillPath(barPath, fill);
        const QJsonValue total = e.value(QLatin1String("total"));
        const QString value = m_kind == Kind::Money ? formatRupees(qv::toNumber(total)) : QString::number(qv::toNumber(total), 'f', 0);
        const QRectF cell(i * column, kTrack + 4, column, kTextLine);
        p.setPen(QColor(0x1f, 0x29, 0x37));
        p.setFont(small);
        p.drawText(cell, Qt::AlignCenter, fontMetrics().elidedText(value, Qt::ElideRight, int(column)));
        p.setPen(QColor(0x64, 0x74, 0x8b));
        p.drawText(cell.translated(0, kTextLine), Qt::AlignCenter, e.value(QLatin1String("label")).toString());
    }
}

// Spaces within the date and within the time become non-breaking, so a narrow cell can wrap "5 Jan
// 2025, 3:45 pm" after the comma alone. A text without a comma and space, such as the fallback
// "Never", is just escaped.
QString adminui::dateTimeHtml(const QJsonValue& value, const QString& fallback)
{
    const QString text = formatAdminDateTime(value, fallback);
    const qsizetype comma = text.indexOf(QStringLiteral(", "));
    if (comma < 0)
        return text.toHtmlEscaped();
    QString date = text.left(comma);
    QString time = text.mid(comma + 2);
    return date.replace(QLatin1Char(' '), QChar(0x00A0)).toHtmlEscaped() + QStringLiteral(", ") + time.replace(QLatin1Char(' '), QChar(0x00A0)).toHtmlEscaped();
}

// The cell function's result is used as HTML, so it must escape the record's texts itself. Roles
// other than display get an empty value.
TableColumn htmlColumn(const QString& title, std::function<QString(const QJsonObject&)> cell, int width)
{
    return TableColumn{title, QString(), [cell](const QJsonObject& o, int role) -> QVariant { return role == Qt::DisplayRole ? QVariant(cell(o)) : QVariant(); },
                       Qt::AlignLeft | Qt::AlignVCenter, width};
}

SalesMemberForm::SalesMemberForm(QWidget* parent)
    : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    m_name = new QLineEdit(this);
    m_name->setPlaceholderText(QStringLiteral("Member name"));
    m_email = new QLineEdit(this);
    m_email->setPlaceholderText(QStringLiteral("member@example.in"));
    m_phone = new QLineEdit(this);
    m_phone->setPlaceholderText(QStringLiteral("+91..."));
    m_add = new QPushButton(QStringLiteral("Add Member"), this);
    m_add->setProperty("variant", "primary");
    const QList<QPair<QString, QLineEdit*>> fields{{QStringLiteral("Full name *"), m_name}, {QStringLiteral("Email"), m_email}, {QStringLiteral("Phone"), m_phone}};
    for (int i = 0; i < fields.size(); ++i) {
        auto* label = new QLabel(fields[i].first, this);
        label->setProperty("role", "fieldLabel");
        grid->addWidget(label, 0, i);
        grid->addWidget(fields[i].second, 1, i);
        grid->setColumnStretch(i, 1);
    }
    // Column 3 of the field row, level with the inputs. It has no stretch, so extra width goes to
    // the three fields.
    grid->addWidget(m_add, 1, int(fields.size()));
    m_message = new MessageLine(this);
    grid->addWidget(m_message, 2, 0, 1, int(fields.size()) + 1);
    connect(m_add, &QPushButton::clicked, this, [this] {
        if (const QString p = problem(); !p.isEmpty()) {
            m_message->showError(p);
            return;
        }
        Q_EMIT addRequested();
    });
    // Return goes through the button's click, so it passes the same checks and does nothing while
    // setAdding has the button disabled.
    for (QLineEdit* field : {m_name, m_email, m_phone})
        connect(field, &QLineEdit::returnPressed, m_add, &QPushButton::click);
}

// Copies later edits from the other form into this one, not the text already there. For both
// directions each form has to call it on the other.
void SalesMemberForm::mirror(SalesMemberForm* other)
{
    const QList<QPair<QLineEdit*, QLineEdit*>> pairs{{m_name, other->m_name}, {m_email, other->m_email}, {m_phone, other->m_phone}};
    for (const auto& [mine, theirs] : pairs)
        connect(theirs, &QLineEdit::textChanged, mine, [mine](const QString& text) {
            // Ends the echo between two forms that mirror each other, and spares the field being
            // typed in a setText that would move its cursor to the end.
            if (mine->text() != text)
                mine->setText(text);
        });
}

void SalesMemberForm::setAdding(bool adding)
{
    m_add->setEnabled(!adding);
    m_add->setText(adding ? QStringLiteral("Adding...") : QStringLiteral("Add Member"));
}

// Clearing emits textChanged, so forms that mirror this one are emptied too.
void SalesMemberForm::clearFields()
{
    for (QLineEdit* field : {m_name, m_email, m_phone})
        field->clear();
}

// Returns the first problem found, or an empty text when the form may be sent. The name is
// required, the email may be left out, and the phone is not checked.
QString SalesMemberForm::problem() const
{
    if (m_name->text().trimmed().isEmpty())
        return QStringLiteral("Please fill in the member's full name.");
    static const QRegularExpression email(QStringLiteral(R"(^[^@\s]+@[^@\s.]+(\.[^@\s.]+)+$)"));
    if (!m_email->text().isEmpty() && !email.match(m_email->text().trimmed()).hasMatch())
        return QStringLiteral("Please enter a valid email address.");
    return {};
}

} // namespace qv
