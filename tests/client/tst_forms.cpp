// The shared form and list widgets: the message line that keeps its place, the form behaviour
// (stale messages, Enter, focus after an action), text areas that keep their rows, the drawer's
// focus and messages, and the record table drawn by delegates.
#include "common/Branding.h"
#include "common/ModalDialog.h"
#include "common/FormLayout.h"
#include "common/RecordDelegates.h"
#include "common/RecordTable.h"
#include "common/SideDrawer.h"
#include "common/TextArea.h"
#include "support/Screens.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <QHeaderView>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QScrollBar>
#include <QTextCursor>

using namespace qv;

namespace {

QJsonArray banks(int count, int extraLines = 0)
{
    QJsonArray out;
    for (int i = 0; i < count; ++i) {
        QStringList lines{QStringLiteral("<b>Bank %1</b>").arg(i), QStringLiteral("0000%1").arg(i),
                          QStringLiteral("Holder"), QStringLiteral("HDFC0001234")};
        for (int l = 0; l < extraLines; ++l)
            lines << QStringLiteral("Opening Balance: \u20b9%1").arg(l);
        out.append(QJsonObject{{"id", i + 1}, {"amount", (i * 37) % 11 * 10}, {"name", QStringLiteral("Bank %1").arg(i)},
                               {"html", lines.join(QStringLiteral("<br>"))}, {"isDefault", i == 1}});
    }
    return out;
}

// A table of id, rich details, default choice and actions.
void setUpTable(RecordTable& table)
{
    TableColumn choice{QStringLiteral("Default"), QStringLiteral("isDefault"), {}, Qt::AlignCenter, 90};
    TableColumn details{QStringLiteral("Details"), QStringLiteral("name")};
    details.value = [](const QJsonObject& r, int role) -> QVariant {
        return role == Qt::DisplayRole ? r.value(QLatin1String("html")).toVariant() : QVariant();
    };
    TableColumn amount{QStringLiteral("Amount"), QStringLiteral("amount"), {}, Qt::AlignRight | Qt::AlignVCenter, 90};
    table.setColumns({choice, details, amount, TableColumn{QStringLiteral("Actions"), {}, {}, Qt::AlignLeft, 200}});
    table.setColumnDelegate(0, new ChoiceDelegate(QStringLiteral("default")));
    table.setColumnDelegate(1, new RichTextDelegate);
    table.setActions(3, {RowAction{QStringLiteral("edit"), QStringLiteral("Edit"), {}, {}},
                         RowAction{QStringLiteral("delete"), QStringLiteral("Delete"), QStringLiteral("danger"), QStringLiteral("Deleting...")}});
}

} // namespace

class TestForms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void messageLineKeepsItsPlace();
    void formMessagesAndKeys();
    void focusReturnsAfterAction();
    void textAreaKeepsRows_data();
    void textAreaKeepsRows();
    void drawerFocusAndMessages();
    void wheelScrollsThePageNotTheField();
    void tableRowsFitContent();
    void tableActionsAndChoice();
    void tableSortFilterAndLongLists();
    void tableEmptyTextOnlyAfterLoad();
};

void TestForms::initTestCase()
{
    applyInterfaceResources(*qobject_cast<QApplication*>(QCoreApplication::instance()));
}

// Controls under a message line stay where they are as messages come and go.
void TestForms::messageLineKeepsItsPlace()
{
    QWidget page;
    auto* lay = new QVBoxLayout(&page);
    auto* line = new MessageLine(&page);
    auto* below = new QPushButton(QStringLiteral("Delete"), &page);
    lay->addWidget(line);
    lay->addWidget(below);
    lay->addStretch(1);
    page.resize(600, 300);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    const int y = below->y();
    line->showSuccess(QStringLiteral("Bank details saved successfully."));
    QCOMPARE(line->successText(), QStringLiteral("Bank details saved successfully."));
    QCOMPARE(line->errorText(), QString());
    lay->activate();
    QCOMPARE(below->y(), y);
    line->clear();
    lay->activate();
    QCOMPARE(below->y(), y);
    line->showError(QStringLiteral("Connection refused"));
    QCOMPARE(line->property("role").toString(), QStringLiteral("error"));
    QCOMPARE(line->palette().color(QPalette::WindowText), QColor(0xDC, 0x26, 0x26));
}

// A message belongs to its form: the user's edits clear it, filling the form does not; Enter in a
// one-line field submits, not in a text area.
void TestForms::formMessagesAndKeys()
{
    QWidget form;
    auto* lay = new QVBoxLayout(&form);
    auto* name = new QLineEdit(&form);
    auto* notes = new TextArea(3, &form);
    auto* code = new QComboBox(&form);
    code->addItems({QStringLiteral("+91"), QStringLiteral("+1")});
    auto* tick = new QCheckBox(QStringLiteral("Set as default bank"), &form);
    auto* line = new MessageLine(&form);
    for (QWidget* w : std::initializer_list<QWidget*>{name, notes, code, tick, line})
        lay->addWidget(w);
    FormController controller(&form, line);
    controller.watch(&form);
    QSignalSpy submit(&controller, &FormController::submitRequested);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    const auto edits = std::initializer_list<std::pair<const char*, std::function<void()>>>{
        {"typing", [&] { QTest::keyClicks(name, QStringLiteral("x")); }},
        {"typing in the text area", [&] { notes->setFocus(); QTest::keyClicks(notes, QStringLiteral("y")); }},
        {"ticking", [&] { QTest::mouseClick(tick, Qt::LeftButton, {}, QPoint(8, tick->height() / 2)); }},
    };
    for (const auto& [what, edit] : edits) {
        controller.showSuccess(QStringLiteral("Company details saved successfully."));
        name->setText(QStringLiteral("filled")); // the program filling the form
        notes->clearFocus();
        notes->setPlainText(QStringLiteral("filled"));
        QVERIFY2(!line->text().isEmpty(), what);
        edit();
        QVERIFY2(line->text().isEmpty(), what);
    }

    name->setFocus();
    QTest::keyClick(name, Qt::Key_Return);
    QCOMPARE(submit.size(), 1);
    notes->setFocus();
    QTest::keyClick(notes, Qt::Key_Return);
    QCOMPARE(submit.size(), 1);
    QVERIFY(notes->toPlainText().contains(QLatin1Char('\n')));
}

// The button that started an action keeps the focus through it, although it is disabled meanwhile;
// the message is scrolled into view.
void TestForms::focusReturnsAfterAction()
{
    QScrollArea area;
    area.setWidgetResizable(true);
    auto* content = new QWidget;
    auto* lay = new QVBoxLayout(content);
    auto* save = new QPushButton(QStringLiteral("Save"), content);
    auto* next = new QPushButton(QStringLiteral("Back to Home"), content);
    lay->addWidget(save);
    lay->addWidget(next);
    lay->addSpacing(1200);
    auto* line = new MessageLine(content);
    lay->addWidget(line);
    area.setWidget(content);
    area.resize(400, 300);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    FormController controller(content, line);

    save->setFocus();
    controller.begin(save);
    save->setEnabled(false);
    QVERIFY(!next->hasFocus());
    save->setEnabled(true);
    controller.showSuccess(QStringLiteral("Saved."));
    controller.finish();
    QVERIFY(save->hasFocus());
    QTRY_VERIFY(area.viewport()->rect().contains(QRect(line->mapTo(area.viewport(), QPoint()), line->size())));
}

void TestForms::textAreaKeepsRows_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QSize>("window");
    QTest::newRow("business address, 5 rows") << 5 << QSize(1280, 800);
    QTest::newRow("bank notes, 4 rows, small window") << 4 << QSize(1024, 640);
}

// Every row is visible as soon as the field is shown: a stored three-line text shows all its lines.
void TestForms::textAreaKeepsRows()
{
    QFETCH(int, rows);
    QFETCH(QSize, window);
    QScrollArea host;
    host.setWidgetResizable(true);
    auto* content = new QWidget;
    auto* lay = new QVBoxLayout(content);
    auto* area = new TextArea(rows, content);
    area->setPlainText(QStringLiteral("12 MG Road\nShivaji Nagar\nPune 411005"));
    auto* after = new QCheckBox(QStringLiteral("Set as default bank"), content);
    lay->addWidget(area);
    lay->addWidget(after);
    lay->addStretch(1);
    host.setWidget(content);
    host.resize(window);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));

    const int lineHeight = area->fontMetrics().lineSpacing();
    QVERIFY2(area->viewport()->height() >= rows * lineHeight, qPrintable(QString::number(area->viewport()->height())));
    QTextCursor end(area->document());
    end.movePosition(QTextCursor::End);
    QCOMPARE(area->verticalScrollBar()->value(), 0);
    QVERIFY(area->cursorRect(end).bottom() <= area->viewport()->height()); // the third line shows
    QVERIFY(area->height() <= rows * lineHeight + 60); // not stretched either
    QVERIFY(after->geometry().top() >= area->geometry().bottom());
}

// The first field has the focus on opening, Enter saves, messages show next to the buttons, and
// closing gives the focus back to the control that opened the drawer.
void TestForms::drawerFocusAndMessages()
{
    QWidget host;
    host.resize(1024, 640);
    auto* opener = new QPushButton(QStringLiteral("+ New Bank Details"), &host);
    SideDrawer drawer(&host);
    auto* first = new QLineEdit;
    auto* second = new QLineEdit;
    drawer.bodyLayout()->addWidget(first);
    drawer.bodyLayout()->addWidget(second);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    opener->setFocus();
    drawer.open();
    QVERIFY(first->hasFocus());

    QSignalSpy save(&drawer, &SideDrawer::saveRequested);
    QTest::keyClick(second, Qt::Key_Return);
    QCOMPARE(save.size(), 1);
    drawer.setSaving(true);
    drawer.showError(QStringLiteral("Account number is required."));
    drawer.setSaving(false);
    QCOMPARE(drawer.errorText(), QStringLiteral("Account number is required."));
    QVERIFY(drawer.messageLine()->isVisible());
    // Beside the foot's buttons, inside the panel.
    const QRect message(drawer.messageLine()->mapTo(&drawer, QPoint()), drawer.messageLine()->size());
    const QRect button(drawer.footSaveButton()->mapTo(&drawer, QPoint()), drawer.footSaveButton()->size());
    QVERIFY(drawer.panel()->geometry().contains(message));
    QVERIFY(message.right() < button.left());
    QVERIFY(qAbs(message.center().y() - button.center().y()) < button.height());

    QTest::keyClicks(first, QStringLiteral("1"));
    QCOMPARE(drawer.errorText(), QString()); // stale once the form changes
    // Typed work is not thrown away without a question: "No" (the default) keeps it, "Yes" closes.
    drawer.cancelButton()->click();
    auto* question = host.findChild<ConfirmDialog*>();
    QVERIFY(question && question->isOpen());
    QCOMPARE(question->question(), QStringLiteral("Discard the changes?"));
    QVERIFY(question->noButton()->hasFocus());
    QTest::keyClick(question->noButton(), Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(drawer.isOpen());
    QCOMPARE(first->text(), QStringLiteral("1"));
    QTest::keyClick(first, Qt::Key_Escape);
    question = host.findChild<ConfirmDialog*>();
    QVERIFY(question);
    question->yesButton()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!drawer.isOpen());
    QVERIFY(opener->hasFocus());
    // Opened again it is clean: closing asks nothing, nor does the program's own close after a save.
    drawer.open();
    QCOMPARE(drawer.errorText(), QString());
    drawer.closeButton()->click();
    QVERIFY(!drawer.isOpen());
    QVERIFY(!host.findChild<ConfirmDialog*>());
    drawer.open();
    QTest::keyClicks(second, QStringLiteral("x"));
    QVERIFY(drawer.requestClose());
    QVERIFY(!host.findChild<ConfirmDialog*>());

    // A long form left scrolled down opens again at its top, its first field in sight and focused.
    drawer.bodyLayout()->addSpacing(2000);
    drawer.open();
    auto* scroll = drawer.findChild<QScrollArea*>();
    QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QVERIFY(drawer.requestClose());
    drawer.open();
    QCOMPARE(scroll->verticalScrollBar()->value(), 0);
    QVERIFY(first->hasFocus());
}

namespace {

// A wheel turn over `widget` as the window system delivers it (spontaneous: it travels up to the
// parents that are left to take it).
void turnWheel(QWidget* widget, int steps)
{
    const QPointF at = QPointF(widget->rect().center());
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120 * steps), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(widget, &wheel); // sendEvent() would clear the spontaneous mark
}

} // namespace

// Over a combo box, spin box or date field without the focus the wheel scrolls the page and the
// value stays; once the field has the focus the wheel is the field's.
void TestForms::wheelScrollsThePageNotTheField()
{
    QScrollArea area;
    area.resize(500, 300);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    auto* slab = new QComboBox(page);
    slab->addItems({QStringLiteral("5%"), QStringLiteral("18%"), QStringLiteral("40%")});
    auto* qty = new QDoubleSpinBox(page);
    qty->setValue(1);
    auto* due = new QDateEdit(QDate(2026, 1, 16), page);
    auto* other = new QLineEdit(page);
    for (QWidget* w : std::initializer_list<QWidget*>{other, slab, qty, due})
        column->addWidget(w);
    column->addSpacing(1500);
    area.setWidget(page);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    other->setFocus();
    QScrollBar* bar = area.verticalScrollBar();
    QWidget* under[] = {slab, qty->findChild<QLineEdit*>(), due->findChild<QLineEdit*>()};
    for (QWidget* w : under) {
        const int before = bar->value();
        turnWheel(w, 1);
        QVERIFY2(bar->value() > before, qPrintable(w->metaObject()->className()));
    }
    QCOMPARE(slab->currentIndex(), 0);
    QCOMPARE(qty->value(), 1.0);
    QCOMPARE(due->date(), QDate(2026, 1, 16));
    QVERIFY(other->hasFocus()); // the wheel did not take the focus either

    bar->setValue(0);
    slab->setFocus();
    qty->setFocus(); // focus moves on: only the focused one takes the wheel
    turnWheel(qty->findChild<QLineEdit*>(), -1);
    turnWheel(slab, -1);
    QCOMPARE(qty->value(), 2.0);
    QCOMPARE(slab->currentIndex(), 0);
}

// Rows take the height their cells ask for: no line of a long bank entry is cut off.
void TestForms::tableRowsFitContent()
{
    RecordTable table;
    setUpTable(table);
    table.resize(900, 600);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    table.setRecords(banks(3, 2));
    QTableView* view = table.view();
    const int lineHeight = view->fontMetrics().lineSpacing();
    QTRY_VERIFY(view->rowHeight(0) >= 6 * lineHeight);
    for (int row = 0; row < 3; ++row) {
        const QModelIndex index = table.viewIndex(row, 1);
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.rect = view->visualRect(index);
        QVERIFY(view->rowHeight(row) >= view->itemDelegateForColumn(1)->sizeHint(option, index).height());
    }
    // Narrower: the wrapped text grows the rows.
    const int wide = view->rowHeight(0);
    table.setRecords(QJsonArray{QJsonObject{{"id", 1}, {"html", QString(QStringLiteral("long words ")).repeated(30)}}});
    QTRY_VERIFY(view->rowHeight(0) > 0);
    const int before = view->rowHeight(0);
    table.resize(500, 600);
    QTRY_VERIFY(view->rowHeight(0) > before);
    QVERIFY(wide > 0);

    RecordTable images;
    images.setColumns({TableColumn{QStringLiteral("Image"), QStringLiteral("imageData"), {}, Qt::AlignLeft, 300}});
    images.setColumnDelegate(0, new ImageDelegate(QSize(280, 120)));
    images.setRecords(QJsonArray{QJsonObject{{"imageData", QString()}}});
    images.show();
    QTRY_COMPARE(images.view()->rowHeight(0), 120 + 2 * ImageDelegate::kMargin);
}

// Drawn buttons and radios act like widgets, keyed by the record's row whatever the sorting.
void TestForms::tableActionsAndChoice()
{
    RecordTable table;
    setUpTable(table);
    table.resize(900, 600);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    table.setRecords(banks(3));
    QSignalSpy actions(&table, &RecordTable::actionTriggered);
    QWidget* viewport = table.view()->viewport();
    QTRY_VERIFY(!table.actionRect(2, QStringLiteral("delete")).isEmpty());

    table.view()->sortByColumn(2, Qt::DescendingOrder); // rows move; names stay with their records
    QTest::mouseClick(viewport, Qt::LeftButton, {}, table.actionRect(2, QStringLiteral("delete")).center());
    QTest::mouseClick(viewport, Qt::LeftButton, {}, table.actionRect(0, QStringLiteral("edit")).center());
    QTest::mouseClick(viewport, Qt::LeftButton, {}, ChoiceDelegate::indicatorRect(table.cellRect(2, 0)).center());
    QTest::mouseClick(viewport, Qt::LeftButton, {}, ChoiceDelegate::indicatorRect(table.cellRect(1, 0)).center()); // already default
    QCOMPARE(actions.size(), 3);
    QCOMPARE(actions.at(0), QVariantList({QStringLiteral("delete"), 2}));
    QCOMPARE(actions.at(1), QVariantList({QStringLiteral("edit"), 0}));
    QCOMPARE(actions.at(2), QVariantList({QStringLiteral("default"), 2}));

    // From the keyboard: Enter runs the row's first action, Delete its "delete".
    table.view()->setFocus();
    table.view()->setCurrentIndex(table.viewIndex(1, 1));
    QTest::keyClick(table.view(), Qt::Key_Return);
    QTest::keyClick(table.view(), Qt::Key_Delete);
    QCOMPARE(actions.size(), 5);
    QCOMPARE(actions.at(3), QVariantList({QStringLiteral("edit"), 1}));
    QCOMPARE(actions.at(4), QVariantList({QStringLiteral("delete"), 1}));
    actions.clear();

    // A row being deleted shows "Deleting..." and its button does nothing.
    auto* delegate = qobject_cast<ActionsDelegate*>(table.view()->itemDelegateForColumn(3));
    delegate->setBusyTest([](const QJsonObject& r, const QString& key) { return key == QLatin1String("delete") && r.value(QLatin1String("id")).toInt() == 3; });
    table.refresh();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, table.actionRect(2, QStringLiteral("delete")).center());
    QCOMPARE(actions.size(), 0);
    QVERIFY(table.actionRect(2, QStringLiteral("delete")).width() > table.actionRect(1, QStringLiteral("delete")).width());
    test::grabToPng(&table, QStringLiteral("forms-record-table"));

    // A column too narrow for the buttons side by side stacks them, none cut off.
    table.view()->setColumnWidth(3, 100);
    table.setRecords(banks(3)); // rows are measured again on the next turn of the event loop
    QTRY_VERIFY(table.cellRect(0, 3).contains(table.actionRect(0, QStringLiteral("delete"))));
    const QRect edit = table.actionRect(0, QStringLiteral("edit"));
    const QRect remove = table.actionRect(0, QStringLiteral("delete"));
    QCOMPARE(remove.left(), edit.left());
    QVERIFY(remove.top() > edit.bottom());
    QVERIFY(table.cellRect(0, 3).contains(edit));
}

// Sorting reads raw values (100 after 20); the filter matches shown text; a long register takes
// the first row's height for all rows.
void TestForms::tableSortFilterAndLongLists()
{
    RecordTable table;
    setUpTable(table);
    table.setRecords(banks(12));
    RecordFilterProxy* proxy = table.proxy();
    proxy->sort(2, Qt::AscendingOrder);
    QList<int> amounts;
    for (int r = 0; r < proxy->rowCount(); ++r)
        amounts << proxy->index(r, 2).data(RecordTableModel::RawValueRole).toInt();
    QList<int> sorted = amounts;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(amounts, sorted);
    QVERIFY(amounts.last() == 100);
    proxy->setFilterText(QStringLiteral("bank 1"));
    QCOMPARE(proxy->rowCount(), 3); // Bank 1, Bank 10, Bank 11
    proxy->setFilterText(QString());

    table.setRowHeights(RecordTable::RowHeights::Uniform);
    table.setRecords(banks(5000));
    table.resize(900, 600);
    table.show();
    QTRY_VERIFY(table.view()->rowHeight(4999) >= 4 * table.view()->fontMetrics().lineSpacing());
    QCOMPARE(table.view()->rowHeight(4999), table.view()->rowHeight(0));
    QCOMPARE(table.view()->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
}

// "No bank details saved yet." only for a list that loaded and is empty.
void TestForms::tableEmptyTextOnlyAfterLoad()
{
    RecordTable table;
    setUpTable(table);
    table.setEmptyText(QStringLiteral("No bank details saved yet."));
    table.resize(600, 300);
    table.show();
    QCOMPARE(table.placeholderText(), QString()); // nothing asked yet
    table.setLoading(true, QStringLiteral("Loading bank details..."));
    QCOMPARE(table.placeholderText(), QStringLiteral("Loading bank details..."));
    table.setLoadFailed();
    QCOMPARE(table.placeholderText(), QString());
    table.setLoading(true, QStringLiteral("Loading bank details..."));
    table.setRecords({});
    table.setLoading(false);
    QCOMPARE(table.placeholderText(), QStringLiteral("No bank details saved yet."));
    table.setRecords(banks(1));
    QCOMPARE(table.placeholderText(), QString());
    table.setLoading(true, QStringLiteral("Loading bank details..."));
    QCOMPARE(table.placeholderText(), QString()); // the rows stay while reloading
}

QTEST_MAIN(TestForms)
#include "tst_forms.moc"
