/*
 * Makes the editor's small widgets with shared settings and links their tab order. Labels and
 * buttons carry a dynamic property, role or variant, for style sheet rules to select on. orderTabs
 * walks the nested layouts, so it should run once the widgets are in place; those added later are
 * not in its chain.
 */
#include "billing/EditorWidgets.h"

#include "common/ButtonText.h"

#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLocale>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QStyle>

namespace qv::editor {

namespace {

void collect(QLayout* layout, QList<QWidget*>& out);

void collectWidget(QWidget* w, QList<QWidget*>& out)
{
    // A widget comes before the ones inside it. Widgets that take focus by click only are left
    // out.
    if (w->focusPolicy() & Qt::TabFocus)
        out << w;
    if (w->layout())
        collect(w->layout(), out);
}

void collect(QLayout* layout, QList<QWidget*>& out)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget())
            collectWidget(item->widget(), out);
        else if (item->layout())
            collect(item->layout(), out);
    }
}

class TrimmedNumberBox : public QDoubleSpinBox {
public:
    using QDoubleSpinBox::QDoubleSpinBox;
    QString textFromValue(double value) const override
    {
        QString text = QLocale::c().toString(value, 'f', decimals());
        // Zeros go only after a decimal point, otherwise 100 would become 1. So 12.50 shows as
        // 12.5 and 3.00 as 3.
        if (text.contains(QLatin1Char('.'))) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
        }
        return text;
    }
};

} // namespace

QDateEdit* dateBox(const char* name, QWidget* parent)
{
    auto* edit = new QDateEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return edit; // the arrow comes from the application's style sheet
}

QLabel* roleLabel(const QString& text, const char* role, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setProperty("role", role);
    label->setWordWrap(true);
    return label;
}

void setRole(QLabel* label, const char* role)
{
    if (label->property("role").toByteArray() == role)
        return;
    label->setProperty("role", role);
    // Qt does not apply property selectors again when a property changes, so the style has to be
    // renewed by hand.
    label->style()->unpolish(label);
    label->style()->polish(label);
}

QPushButton* button(const QString& text, const char* variant, QWidget* parent)
{
    auto* b = new QPushButton(buttonText(text), parent);
    if (*variant)
        b->setProperty("variant", variant);
    // Otherwise Enter in a dialog's field could press the button.
    b->setAutoDefault(false);
    return b;
}

QDoubleSpinBox* numberBox(int decimals, double step, QWidget* parent, bool trimZeros)
{
    auto* box = trimZeros ? new TrimmedNumberBox(parent) : new QDoubleSpinBox(parent);
    box->setDecimals(decimals);
    box->setSingleStep(step);
    box->setRange(0, 1e12);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setKeyboardTracking(true);
    return box;
}

void orderTabs(QWidget* root)
{
    QList<QWidget*> chain;
    if (root->layout())
        collect(root->layout(), chain);
    // Links neighbours in pairs; with fewer than two widgets nothing happens.
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

} // namespace qv::editor
