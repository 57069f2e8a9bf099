/*
 * Shows a product's barcode label in a dialog and prints it in a chosen number of copies. The
 * constructor derives name, code and price from the product; buildPicture() then draws the code
 * and completes m_label, the content that printTo() hands to the printer for both printing and
 * preview. A generated code can be offered back to the product through the saveBarcode signal.
 * Closing goes through the inner modal and ends in modalClosed(), which tells the owner.
 */
#include "catalogue/BarcodeLabel.h"

#include "catalogue/Code128.h"
#include "catalogue/LabelLayout.h"
#include "catalogue/LabelScanLayer.h"
#include "common/ButtonText.h"
#include "common/FormLayout.h"
#include "common/ModalDialog.h"
#include "format/Format.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSvgRenderer>

namespace qv {
namespace {

QPixmap renderPicture(const catalogue::BarcodePicture& picture, qreal ratio)
{
    // The pixmap is sized in device pixels, and its ratio is set before the painter starts so that
    // drawing uses logical units. A 300 x 100 picture at ratio 2 gets 600 x 200 pixels and still
    // shows as 300 x 100.
    QPixmap pixmap(QSize(picture.width, picture.height) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    QSvgRenderer(picture.svg).render(&painter, QRectF(0, 0, picture.width, picture.height));
    return pixmap;
}

// "Copies": whole numbers typed freely; on leaving the field anything out of range, fractional or
// empty settles as the labels that would print (0 or empty as 1, 500 as 200, 2.7 as 2).
class CopiesField : public QSpinBox {
public:
    explicit CopiesField(QWidget* parent) : QSpinBox(parent) { setRange(1, 200); }

protected:
    QValidator::State validate(QString& input, int& pos) const override
    {
        // Every part is optional, so an emptied field and a half-typed "2." both match while the
        // user is still typing.
        static const QRegularExpression typed(
            QRegularExpression::anchoredPattern(QStringLiteral("\\d{0,6}(\\.\\d{0,3})?")));
        if (QSpinBox::validate(input, pos) == QValidator::Acceptable)
            return QValidator::Acceptable;
        // Intermediate lets the text stay and makes the spin box call fixup() when editing ends;
        // Invalid refuses the keystroke. So "500" can be typed although the range ends at 200,
        // while a letter cannot.
        return typed.match(input).hasMatch() ? QValidator::Intermediate : QValidator::Invalid;
    }
    // Uses the same rule as copies(), so the number the field settles on is the number that
    // prints.
    void fixup(QString& input) const override { input = QString::number(catalogue::labelCopies(input)); }
};

} // namespace

BarcodeLabel::BarcodeLabel(const QJsonObject& product, QWidget* parent)
    : QDialog(parent)
    , m_name(qv::toText(product.value(QStringLiteral("productName"))))
    , m_code(catalogue::labelCode(product))
    , m_generated(catalogue::labelCodeGenerated(product))
    , m_price(catalogue::labelPriceText(product))
{
    setObjectName(QStringLiteral("barcodeLabel"));
    // The layer has to exist before buildPicture() and buildControls(), which both add to the body
    // of its modal.
    m_layer = new DialogLayer(this, parent, 640);
    ModalDialog* modal = m_layer->modal();
    modal->setTitle(QStringLiteral("Barcode label"));
    modal->closeButton()->setObjectName(QStringLiteral("labelClose"));
    modal->closeButton()->setText(QStringLiteral("Close"));
    // In a QDialog a focused auto-default button takes over the Enter key. It is switched off here
    // and on the other secondary buttons, so that Enter stays with "Print labels".
    modal->closeButton()->setAutoDefault(false);
    connect(modal, &Overlay::closed, this, &BarcodeLabel::modalClosed);

    auto* name = new QLabel(m_name, modal->panel());
    name->setObjectName(QStringLiteral("labelName"));
    // Plain text keeps a product name containing markup characters from being read as rich text.
    name->setTextFormat(Qt::PlainText);
    name->setWordWrap(true);
    name->setStyleSheet(QStringLiteral("font-weight: 700;"));
    modal->bodyLayout()->addWidget(name);
    // Name and price are filled in here because buildPicture() can return early, before it reaches
    // the picture fields of m_label.
    m_label.name = m_name;
    m_label.price = m_price;
    buildPicture();
    buildControls();
}

void BarcodeLabel::buildPicture()
{
    ModalDialog* modal = m_layer->modal();
    // A bordered box; the picture scrolls sideways inside it when wider than the dialog.
    auto* frame = new QFrame(modal->panel());
    frame->setObjectName(QStringLiteral("labelPictureFrame"));
    frame->setStyleSheet(QStringLiteral(
        "QFrame#labelPictureFrame { border: 1px solid #E3E8F0; border-radius: 10px; background: #FFFFFF; }"));
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(8, 8, 8, 4);
    m_pictureBox = new QScrollArea(frame);
    m_pictureBox->setObjectName(QStringLiteral("labelPictureBox"));
    m_pictureBox->setStyleSheet(QStringLiteral("QScrollArea#labelPictureBox, QScrollArea#labelPictureBox > QWidget > "
                                               "QWidget { border: none; background: #FFFFFF; }"));
    m_pictureBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pictureBox->setAlignment(Qt::AlignCenter);
    m_picture = new QLabel;
    m_picture->setObjectName(QStringLiteral("labelPicture"));
    m_picture->setAlignment(Qt::AlignCenter);
    m_pictureBox->setWidget(m_picture);
    // The label keeps its own fixed size instead of being fitted to the box; squeezing the picture
    // would distort the bar widths.
    m_pictureBox->setWidgetResizable(false);
    // Leaves room for the picture, the 8 pixels added to the label's height below and the
    // horizontal scroll bar. Vertical scrolling is off, so anything higher would be cut off.
    m_pictureBox->setFixedHeight(catalogue::Code128Style::height + 8
                                 + m_pictureBox->horizontalScrollBar()->sizeHint().height());
    frameLayout->addWidget(m_pictureBox);
    modal->bodyLayout()->addWidget(frame);

    m_error = new MessageLine(modal->panel());
    m_error->setVisible(false);
    modal->bodyLayout()->addWidget(m_error);

    if (m_code.isEmpty())
        return; // an all-blank barcode: nothing to draw and nothing wrong
    const auto picture = catalogue::code128Svg(m_code);
    // No picture comes back when the value cannot be drawn as Code 128; the dialog stays open with
    // the message in place of the bars.
    if (!picture) {
        showError(QStringLiteral("Could not render this barcode value."));
        return;
    }
    // Rendered once, at the pixel ratio the dialog has while it is being built.
    m_picture->setPixmap(renderPicture(*picture, devicePixelRatioF()));
    m_picture->setFixedSize(picture->width, picture->height + 8);
    // The label to print receives the SVG and its logical size, not the screen pixmap, so it is
    // not tied to the screen's resolution.
    m_label.svg = picture->svg;
    m_label.barcodeSize = QSizeF(picture->width, picture->height);
}

void BarcodeLabel::buildControls()
{
    ModalDialog* modal = m_layer->modal();
    QWidget* panel = modal->panel();
    // m_save is created only in this branch, so code that uses it has to allow for a product that
    // came with its own barcode.
    if (m_generated) {
        auto* hintRow = new QHBoxLayout;
        hintRow->setSpacing(12);
        auto* hint = new QLabel(QStringLiteral("This product had no barcode — a code was generated. Save it to the "
                                               "product so scans can find it."),
                                panel);
        hint->setObjectName(QStringLiteral("labelHint"));
        hint->setWordWrap(true);
        hint->setProperty("role", QStringLiteral("muted"));
        m_save = new QPushButton(buttonText(QStringLiteral("Save barcode to product")), panel);
        m_save->setObjectName(QStringLiteral("labelSave"));
        m_save->setProperty("variant", QStringLiteral("secondary"));
        m_save->setAutoDefault(false);
        hintRow->addWidget(hint, 1);
        hintRow->addWidget(m_save, 0, Qt::AlignVCenter);
        modal->bodyLayout()->addLayout(hintRow);
        connect(m_save, &QPushButton::clicked, this, [this] {
            // The dialog stores nothing itself; it passes the code on, and the receiver of the
            // signal has to update the product.
            if (!m_code.isEmpty())
                Q_EMIT saveBarcode(m_code);
        });
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    auto* copiesLabel = new QLabel(QStringLiteral("Copies"), panel);
    copiesLabel->setProperty("role", QStringLiteral("fieldLabel"));
    m_copies = new CopiesField(panel);
    m_copies->setObjectName(QStringLiteral("labelCopies"));
    m_copies->setValue(1);
    m_copies->setButtonSymbols(QAbstractSpinBox::NoButtons); // a number field; arrow keys still step
    m_copies->setAccessibleName(QStringLiteral("Copies"));
    m_copies->setFixedWidth(84);
    copiesLabel->setBuddy(m_copies);
    row->addWidget(copiesLabel);
    row->addWidget(m_copies);
    row->addStretch(1);
    auto* preview = new QPushButton(QStringLiteral("Print preview"), panel);
    preview->setObjectName(QStringLiteral("labelPreview"));
    preview->setAutoDefault(false);
    row->addWidget(preview);
    m_print = new QPushButton(QStringLiteral("Print labels"), panel);
    m_print->setObjectName(QStringLiteral("labelPrint"));
    m_print->setProperty("variant", QStringLiteral("primary"));
    m_print->setDefault(true);
    row->addWidget(m_print);
    modal->bodyLayout()->addLayout(row);
    connect(m_print, &QPushButton::clicked, this, &BarcodeLabel::print);
    connect(preview, &QPushButton::clicked, this, &BarcodeLabel::preview);
}

void BarcodeLabel::showError(const QString& message)
{
    // An empty message hides the line again. Showing or hiding it changes the height of the
    // content, hence the refit afterwards.
    m_error->showError(message);
    m_error->setVisible(!message.isEmpty());
    m_layer->refit();
}

int BarcodeLabel::copies() const
{
    // Reads the typed text and not value(), so an entry that has not settled yet counts too: "2.7"
    // still in the field prints 2 labels and "500" prints 200.
    return catalogue::labelCopies(m_copies->cleanText());
}

int BarcodeLabel::printTo(QPrinter& printer) const
{
    return catalogue::printLabels(printer, m_label, copies());
}

void BarcodeLabel::print()
{
    QPrinter printer(QPrinter::HighResolution);
    // The label's page is set before the dialog opens, so the dialog starts from it. Cancelling
    // leaves without printing.
    printer.setPageLayout(catalogue::labelPageLayout());
    printer.setDocName(QStringLiteral("Barcode Labels"));
    QPrintDialog dialog(&printer, window());
    dialog.setWindowTitle(QStringLiteral("Print labels"));
    if (dialog.exec() == QDialog::Accepted)
        printTo(printer);
}

void BarcodeLabel::preview()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(catalogue::labelPageLayout());
    printer.setDocName(QStringLiteral("Barcode Labels"));
    QPrintPreviewDialog dialog(&printer, window());
    dialog.setWindowTitle(QStringLiteral("Barcode Labels"));
    // The preview emits this whenever it needs its pages drawn, which can be more than once, so
    // printTo() must be repeatable. It is the same routine that prints, so both show the same
    // labels.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* target) { printTo(*target); });
    dialog.exec();
}

void BarcodeLabel::reject()
{
    // Closing is left to the modal, whose closed signal is connected to modalClosed(). When it
    // answers false, modalClosed() is called directly so that the dialog still goes away.
    // QDialog::reject() is not called, so owners should listen to closeRequested and not to
    // rejected.
    if (!m_layer->modal()->requestClose())
        modalClosed();
}

void BarcodeLabel::modalClosed()
{
    // Only hides the dialog; it is not deleted here, which leaves its lifetime to the owner.
    hide();
    Q_EMIT closeRequested();
}

} // namespace qv
