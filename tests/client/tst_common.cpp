/*
 * Drives the shared overlays, file and image choosers, pills and metric cards with simulated
 * clicks and keys, then checks geometry, focus, signals, data URLs and single painted pixels.
 * Tests build their own widgets, so what they share is the interface resources that initTestCase
 * puts on the application before the first of them. Results that arrive through the event loop,
 * such as a finished file read or a deleted dialog, are awaited with the QTRY macros, the others
 * are compared at once. fileChooserFolder also changes the environment of the whole process and
 * puts it back before it checks anything.
 */
#include "common/Branding.h"
#include "common/Card.h"
#include "common/FileChooser.h"
#include "common/ImageChooser.h"
#include "common/MetricCard.h"
#include "common/ModalDialog.h"
#include "common/Pill.h"
#include "common/SideDrawer.h"
#include "support/Files.h"
#include "support/Screens.h"

#include <QApplication>
#include <QBoxLayout>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QPointer>

using namespace qv;

// Qt Test runs these slots in the order of declaration, initTestCase first. A slot ending in _data
// is no test of its own: it fills the table for the slot of the same name without the ending,
// which then runs once for each row. Renaming one of a pair therefore means renaming the other.
class TestCommon : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void drawerGeometryAndBackdrop();
    void drawerClosing_data();
    void drawerClosing();
    void drawerSaving();
    void confirmation();
    void dialogFitsWrappedText();
    void fileChooserFolder();
    void imageChooserLimits_data();
    void imageChooserLimits();
    void imageChooserPreviewAndRemove();
    void pillAndMetricColours();
};

// The cast relies on the application object being a QApplication, which QTEST_MAIN creates in a
// program built with Qt Widgets.
void TestCommon::initTestCase()
{
    applyInterfaceResources(*qobject_cast<QApplication*>(QCoreApplication::instance()));
}

// Compares the drawer with its host at three sizes and reads pixels of the host's picture, which
// shows backdrop and panel as they are painted together.
void TestCommon::drawerGeometryAndBackdrop()
{
    QWidget host;
    QPalette pal = host.palette();
    // A plain white ground makes the dimmed colour below predictable; a theme's own window colour
    // would shift it.
    pal.setColor(QPalette::Window, Qt::white);
    host.setPalette(pal);
    host.setAutoFillBackground(true);
    host.resize(1280, 800);
    // The host owns this drawer and deletes it at the end of the test.
    auto* drawer = new SideDrawer(&host);
    drawer->setTitle(QStringLiteral("New Bank Details"));
    drawer->bodyLayout()->addWidget(new QLineEdit(QStringLiteral("Account Holder Name")));
    drawer->bodyLayout()->addStretch(1);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QVERIFY(!drawer->isOpen());
    drawer->open();
    QVERIFY(drawer->isOpen());
    QCOMPARE(drawer->geometry(), host.rect());
    // The panel sits against the right edge: at 1280 wide it starts at x = 420, so x = 40 below is
    // backdrop and x = 1000 is panel.
    QCOMPARE(drawer->panel()->geometry(), QRect(1280 - 860, 0, 860, 800));

    // The backdrop dims what lies under it with rgba(18, 25, 45, 0.34).
    const QImage shot = host.grab().toImage();
    // White seen through 34 % of the backdrop colour: red 255 × 0.66 + 18 × 0.34 = 174.4, green
    // 176.8, blue 183.6. The tolerance of 2 takes up rounding in the blending.
    const QColor dimmed = shot.pixelColor(40, 400);
    QVERIFY2(qAbs(dimmed.red() - 174) <= 2 && qAbs(dimmed.green() - 177) <= 2 && qAbs(dimmed.blue() - 183) <= 2,
             qPrintable(dimmed.name()));
    QCOMPARE(shot.pixelColor(1000, 400), QColor(Qt::white));
    auto* body = drawer->panel()->findChild<QScrollArea*>();
    QVERIFY(!body->verticalScrollBar()->isVisible()); // a body that fits shows no scroll bar
    test::grabToPng(&host, QStringLiteral("common-drawer-open"));

    // Narrower than the drawer: the whole width; it follows the host's size.
    host.resize(700, 600);
    // Retried because the panel may follow the host only once events have been handled.
    QTRY_COMPARE(drawer->panel()->geometry(), QRect(0, 0, 700, 600));
    // A second drawer with a width of its own, opened while the host is only 700 wide. It is
    // declared after the host and so destroyed before it, which keeps the host from deleting an
    // object on the stack.
    SideDrawer wide(&host, 880);
    wide.open();
    host.resize(1280, 800);
    // Growing the host gives the panel its full 880 back, so the narrower width was not kept.
    QTRY_COMPARE(wide.panel()->width(), 880);
}

// Ways to close the drawer, and one click that must not; "how" picks the action in drawerClosing.
void TestCommon::drawerClosing_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("closes");
    QTest::newRow("backdrop") << "backdrop" << true;
    QTest::newRow("x") << "x" << true;
    QTest::newRow("cancel") << "cancel" << true;
    QTest::newRow("escape") << "escape" << true;
    QTest::newRow("click inside the panel") << "panel" << false;
}

// Does the same action twice on one open drawer, first while saving and then not, so a row shows
// both that saving blocks it and what it does otherwise.
void TestCommon::drawerClosing()
{
    QFETCH(QString, how);
    QFETCH(bool, closes);
    QWidget host;
    host.resize(1280, 800);
    SideDrawer drawer(&host);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    // Counts the signal as well as the state, so a drawer that closes silently or reports it twice
    // fails too.
    QSignalSpy closed(&drawer, &Overlay::closed);

    // With the host at 1280 the default panel starts at x = 420: the click at x = 100 meets the
    // backdrop, the one at x = 1000 the panel. Both go to the drawer itself, which has to tell
    // them apart by position.
    auto act = [&] {
        if (how == QLatin1String("backdrop"))
            QTest::mouseClick(&drawer, Qt::LeftButton, {}, QPoint(100, 300));
        else if (how == QLatin1String("x"))
            QTest::mouseClick(drawer.closeButton(), Qt::LeftButton);
        else if (how == QLatin1String("cancel"))
            QTest::mouseClick(drawer.cancelButton(), Qt::LeftButton);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(&drawer, Qt::Key_Escape);
        else
            QTest::mouseClick(&drawer, Qt::LeftButton, {}, QPoint(1000, 300));
    };

    // While saving nothing closes it.
    drawer.open();
    drawer.setSaving(true);
    act();
    QVERIFY(drawer.isOpen());
    QVERIFY(closed.isEmpty());

    drawer.setSaving(false);
    act();
    QCOMPARE(!drawer.isOpen(), closes);
    QCOMPARE(closed.size(), closes ? 1 : 0);
}

// Both save buttons send the same signal, and setSaving changes their text and the enabled state
// of the buttons together, then brings back the text from before.
void TestCommon::drawerSaving()
{
    QWidget host;
    host.resize(1000, 700);
    SideDrawer drawer(&host);
    host.show();
    drawer.open();
    QSignalSpy save(&drawer, &SideDrawer::saveRequested);
    // "&&" shows a single "&" on a button.
    QCOMPARE(drawer.topSaveButton()->text(), QStringLiteral("Save && Update"));
    QTest::mouseClick(drawer.topSaveButton(), Qt::LeftButton);
    QTest::mouseClick(drawer.footSaveButton(), Qt::LeftButton);
    QCOMPARE(save.size(), 2);

    drawer.setSaving(true);
    for (QPushButton* b : {drawer.topSaveButton(), drawer.footSaveButton()}) {
        QCOMPARE(b->text(), QStringLiteral("Saving..."));
        QVERIFY(!b->isEnabled());
    }
    QVERIFY(!drawer.cancelButton()->isEnabled());
    drawer.setSaving(false);
    QCOMPARE(drawer.footSaveButton()->text(), QStringLiteral("Save && Update"));
    QVERIFY(drawer.cancelButton()->isEnabled());
}

// The program's own modal: the question as given, "No" focused and the answer for Enter, Escape
// and the backdrop; "Yes" runs the action once.
void TestCommon::confirmation()
{
    QWidget window;
    window.resize(1024, 640);
    auto* deleteButton = new QPushButton(QStringLiteral("Delete"), &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString question = QStringLiteral("Delete HDFC Bank (1234)?");
    int yes = 0;
    // Focus goes to the Delete button before the question opens, so the loop can check that it
    // returns there when the dialog is gone.
    const auto ask = [&] {
        deleteButton->setFocus();
        return confirmAction(deleteButton, question, [&yes] { ++yes; });
    };
    // The name of each way is also the message shown when its check fails. The point (5, 5) lies
    // in the corner of the dialog, which covers the whole window, well away from the card.
    const QList<std::pair<const char*, std::function<void(ConfirmDialog*)>>> declines{
        {"enter", [](ConfirmDialog* d) { QTest::keyClick(d->noButton(), Qt::Key_Return); }},
        {"escape", [](ConfirmDialog* d) { QTest::keyClick(d->noButton(), Qt::Key_Escape); }},
        {"backdrop", [](ConfirmDialog* d) { QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(5, 5)); }},
        {"no", [](ConfirmDialog* d) { d->noButton()->click(); }},
    };
    for (const auto& [how, decline] : declines) {
        // The QPointer turns null when the dialog is destroyed, so the wait below proves that an
        // answered dialog is deleted and not just hidden.
        QPointer<ConfirmDialog> dialog = ask();
        QVERIFY(dialog->isOpen());
        QCOMPARE(dialog->question(), question);
        QVERIFY2(dialog->noButton()->hasFocus(), how);
        QCOMPARE(dialog->geometry(), window.rect());
        if (QString::fromLatin1(how) == QLatin1String("enter"))
            test::grabToPng(&window, QStringLiteral("common-confirmation"));
        decline(dialog);
        QTRY_VERIFY2(!dialog, how);
        QVERIFY2(deleteButton->hasFocus(), how);
    }
    QCOMPARE(yes, 0);
    QPointer<ConfirmDialog> dialog = ask();
    dialog->yesButton()->click();
    // No events are handled between the two clicks, so the dialog must outlive the first one, and
    // its second answer must not run the action again.
    dialog->yesButton()->click();
    QCOMPARE(yes, 1);
    QTRY_VERIFY(!dialog);
    QVERIFY(!window.findChild<QMessageBox*>());
}

// A question of several lines gets a card tall enough for all of it and its buttons.
void TestCommon::dialogFitsWrappedText()
{
    QWidget window;
    window.resize(1024, 640);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QString question = QStringLiteral("Cancel E-way bill 331000000042 for invoice INV-2026-0042 at the portal? ");
    for (int i = 0; i < 4; ++i)
        question += QStringLiteral("The portal takes a cancellation only within 24 hours of generating the e-way bill, and it cannot be undone. ");
    QPointer<ConfirmDialog> dialog = confirmAction(&window, question, [] {});
    // Lets the layout settle before sizes are read.
    QCoreApplication::processEvents();
    auto* text = dialog->findChild<QLabel*>(QStringLiteral("confirmQuestion"));
    // heightForWidth is the height the wrapped text needs at the width the label really got; a
    // smaller label would cut off lines.
    QVERIFY(text->height() >= text->heightForWidth(text->width()));
    // The button's rectangle is moved into the panel's coordinates, as its own geometry is
    // relative to its direct parent.
    const QRect yes(dialog->yesButton()->mapTo(dialog->panel(), QPoint()), dialog->yesButton()->size());
    QVERIFY(dialog->panel()->rect().contains(yes));
    dialog->noButton()->click();
}

// Choosers start in an existing folder: a standard one only when it is there.
void TestCommon::fileChooserFolder()
{
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    // On Unix desktops QStandardPaths reads the user's folder names from the configuration folder.
    // Pointing it into the empty home keeps the tester's own settings from deciding the result.
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toLocal8Bit());
    const QString without = chooserFolder(QStandardPaths::PicturesLocation);
    QDir(home.path()).mkdir(QStringLiteral("Pictures"));
    const QString with = chooserFolder(QStandardPaths::PicturesLocation);
    // The environment goes back before the comparisons, because a failed QCOMPARE leaves the
    // function at once and later tests would run with the temporary home.
    qputenv("HOME", oldHome);
    // qgetenv gives a null array for a variable that was not set; such a one is removed again, not
    // left behind empty.
    if (oldConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);
    QCOMPARE(without, QDir(home.path()).absolutePath());
    QCOMPARE(with, QDir(home.path()).filePath(QStringLiteral("Pictures")));
}

// A size of 0 keeps the file as encoded, and a limit of 0 means no limit is set. The first two
// rows stand on either side of the limit: 2097152 bytes pass, 2097153 are refused. The renamed
// text file shows that a picture's file ending is not enough.
void TestCommon::imageChooserLimits_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QString>("expected"); // data URL prefix, or the refusal
    const qint64 twoMb = 2 * 1024 * 1024;
    QTest::newRow("png of exactly 2 MB") << "logo.png" << twoMb << twoMb << "data:image/png;base64,";
    QTest::newRow("one byte more") << "logo.png" << twoMb + 1 << twoMb << "Please upload a logo smaller than 2 MB.";
    QTest::newRow("text file") << "notes.txt" << qint64(40) << twoMb << "Please upload a PNG or JPEG image.";
    QTest::newRow("text file named .webp") << "renamed.webp" << qint64(40) << twoMb << "Please upload a PNG or JPEG image.";
    QTest::newRow("webp") << "logo.webp" << qint64(0) << twoMb << "data:image/webp;base64,";
    QTest::newRow("jpeg") << "sign.jpg" << qint64(0) << qint64(0) << "data:image/jpeg;base64,";
    QTest::newRow("several MB, no limit") << "sign.png" << qint64(6 * 1024 * 1024) << qint64(0) << "data:image/png;base64,";
}

// Writes a file of the row's kind and size, hands it to a chooser that already holds a picture,
// and expects exactly one of the two signals.
void TestCommon::imageChooserLimits()
{
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QFETCH(qint64, limit);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    // Real pictures by their names (size 0: as encoded), except the files named as text or "renamed".
    QByteArray bytes("plain words\n");
    if (name.endsWith(QLatin1String(".png"))) {
        bytes = test::pngBytes(QColor(0x4F, 0x46, 0xE5), 8, 8);
    } else if (!name.startsWith(QLatin1String("renamed")) && (name.endsWith(QLatin1String(".webp")) || name.endsWith(QLatin1String(".jpg")))) {
        QImage image(12, 8, QImage::Format_RGB32);
        image.fill(QColor(0x4F, 0x46, 0xE5));
        QBuffer buffer(&bytes);
        // Truncate drops the plain words, so the file holds the encoded picture alone.
        buffer.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // Saving fails, and the row with it, when Qt has no plugin that writes the format.
        QVERIFY(image.save(&buffer, name.endsWith(QLatin1String(".webp")) ? "WEBP" : "JPEG"));
    }
    // Filler after the end of the picture brings the file to its exact size and leaves the picture
    // readable; the 12 bytes of plain text grow to 40 the same way.
    if (size > bytes.size())
        bytes.append(QByteArray(size - bytes.size(), '\x5a'));
    const QString path = test::writeFile(dir, name, bytes);

    ImageChooser chooser;
    if (limit > 0)
        chooser.setSizeLimit(limit, QStringLiteral("Please upload a logo smaller than 2 MB."));
    // An earlier picture, so that a refusal can be seen to leave it in place.
    const QString before = QStringLiteral("data:image/png;base64,AAAA");
    chooser.setDataUrl(before);
    QSignalSpy chosen(&chooser, &ImageChooser::imageChosen);
    QSignalSpy refused(&chooser, &ImageChooser::refused);
    chooser.chooseFile(QString()); // no file: nothing happens
    chooser.chooseFile(path);

    if (expected.startsWith(QLatin1String("data:"))) {
        QTRY_COMPARE(chosen.size(), 1);
        const QString url = chosen.first().first().toString();
        QVERIFY(url.startsWith(expected));
        // The decoded data equals the file byte for byte, filler included: the chooser passes the
        // file on without encoding the picture anew.
        QCOMPARE(QByteArray::fromBase64(url.mid(expected.size()).toLatin1()), bytes);
        QCOMPARE(chooser.dataUrl(), url);
        QVERIFY(refused.isEmpty());
    } else {
        QTRY_COMPARE(refused.size(), 1); // a file found no picture once read: after the reading
        QCOMPARE(refused.first().first().toString(), expected);
        QCOMPARE(chooser.dataUrl(), before);
        QVERIFY(!chooser.isReading());
        QVERIFY(chosen.isEmpty());
    }
}

// Follows one picture from choosing to removal; preview and remove button are visible only while
// there is a picture.
void TestCommon::imageChooserPreviewAndRemove()
{
    QTemporaryDir dir;
    const QString path = test::writeFile(dir, QStringLiteral("wide.png"), test::pngBytes(QColor(0x4F, 0x46, 0xE5), 400, 100));
    ImageChooser chooser;
    chooser.setPreviewSize(156, 104);
    chooser.setRemoveText(QStringLiteral("Remove logo"));
    chooser.setPreviewAccessibleName(QStringLiteral("Company logo preview"));
    // Shown first, because isVisible is false for children of a hidden widget whatever their own
    // state.
    chooser.show();
    QVERIFY(!chooser.removeButton()->isVisible());
    QSignalSpy chosen(&chooser, &ImageChooser::imageChosen);
    chooser.chooseFile(path);
    QTRY_COMPARE(chosen.size(), 1);
    QVERIFY(chooser.preview()->isVisible());
    const QPixmap shown = chooser.preview()->pixmap();
    // On a high-density screen the pixmap has more pixels than it takes up on the page; dividing
    // by the ratio gives the size as laid out.
    const QSizeF logical = QSizeF(shown.size()) / shown.devicePixelRatio();
    // The tighter side decides: 156 / 400 = 0.39 against 104 / 100 = 1.04, so 400x100 becomes
    // 156x39.
    QCOMPARE(logical.toSize(), QSize(156, 39)); // 4:1 kept, 156 wide
    QCOMPARE(chooser.preview()->accessibleName(), QStringLiteral("Company logo preview"));
    QVERIFY(chooser.removeButton()->isVisible());
    QVERIFY(chooser.fileDialogFilter().contains(QLatin1String("*.png")));

    QSignalSpy removed(&chooser, &ImageChooser::removed);
    QTest::mouseClick(chooser.removeButton(), Qt::LeftButton);
    QCOMPARE(removed.size(), 1);
    QVERIFY(chooser.dataUrl().isEmpty());
    QVERIFY(!chooser.preview()->isVisible());
    QVERIFY(!chooser.removeButton()->isVisible());
}

// Reads painted pixels for the grounds, as a colour that is set but never painted would otherwise
// pass.
void TestCommon::pillAndMetricColours()
{
    // Each tone paints its own ground and keeps its text colour.
    const QList<std::tuple<Pill::Tone, QColor, QColor>> tones{
        {Pill::Tone::Warning, QColor(0xff, 0xf1, 0xbf), QColor(0x7c, 0x57, 0x00)},
        {Pill::Tone::Success, QColor(0xe1, 0xf7, 0xec), QColor(0x0a, 0x7a, 0x48)},
        {Pill::Tone::Danger, QColor(0xff, 0xf1, 0xf1), QColor(0xb9, 0x3b, 0x3b)},
    };
    for (const auto& [tone, bg, fg] : tones) {
        Pill pill(QStringLiteral("pending"), tone);
        pill.resize(pill.sizeHint());
        const QImage img = pill.grab().toImage();
        // Halfway across and two pixels down, which keeps clear of the ends and of the text in the
        // middle.
        QCOMPARE(img.pixelColor(img.width() / 2, 2), bg);
        QCOMPARE(pill.textColor(), fg);
    }
    MetricCard card(QStringLiteral("Low stock"), QStringLiteral("12"), MetricCard::Tone::Red);
    card.resize(240, 100);
    const QImage img = card.grab().toImage();
    // The tone shows as a strip at the left edge, while the middle of the card stays white.
    QCOMPARE(img.pixelColor(2, 50), QColor(0xdc, 0x26, 0x26));
    QCOMPARE(img.pixelColor(120, 50), QColor(Qt::white));

    // A hint that arrives with the figures does not move the value.
    card.show();
    // The value's label is found by its text; should several match, the last one counts.
    QLabel* value = nullptr;
    for (QLabel* l : card.findChildren<QLabel*>())
        if (l->text() == QStringLiteral("12"))
            value = l;
    QVERIFY(value);
    // Events are handled before both measurements, so that two finished layouts are compared.
    QApplication::processEvents();
    const int top = value->geometry().top();
    card.setHint(QStringLiteral("+ ₹1,800.00 GST"));
    QApplication::processEvents();
    QCOMPARE(value->geometry().top(), top);
}

QTEST_MAIN(TestCommon)
#include "tst_common.moc"
