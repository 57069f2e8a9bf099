/*
 * Builds three overlays shown over a host widget: a right-hand drawer that scrolls one swappable
 * body, a PDF preview with action buttons, and a dialog that offers a link to copy. The document
 * work is left to the owner: the preview's buttons re-emit as signals, and the owner answers
 * through setPreparing, setEmailing, setSharing, showPdf and showMessage. The bill number given to
 * setDocument tells the owner whether a late result still belongs in the preview. Closing the
 * preview runs release, which drops number and PDF bytes, so setDocument must precede the next
 * opening.
 */
#include "sales/RegisterOverlays.h"

#include "common/FormLayout.h"

#include <QBoxLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QFrame>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>

namespace qv {

// ---- Drawer ----------------------------------------------------------------------------------

EditorDrawer::EditorDrawer(QWidget* host)
    : Overlay(host)
{
    setObjectName(QStringLiteral("editorDrawer"));
    panel()->setProperty("drawer", true);
    auto* outer = new QVBoxLayout(panel());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* top = new QFrame(panel());
    top->setObjectName(QStringLiteral("drawerTop"));
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(24, 14, 20, 14);
    auto* heads = new QVBoxLayout;
    heads->setSpacing(2);
    m_kicker = new QLabel(top);
    m_kicker->setProperty("role", QStringLiteral("muted"));
    m_title = new QLabel(top);
    m_title->setProperty("role", QStringLiteral("subheading"));
    heads->addWidget(m_kicker);
    heads->addWidget(m_title);
    row->addLayout(heads, 1);
    m_close = new QPushButton(QStringLiteral("Close"), top);
    row->addWidget(m_close, 0, Qt::AlignVCenter);
    outer->addWidget(top);

    m_scroll = new QScrollArea(panel());
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(m_scroll, 1);
    connect(m_close, &QPushButton::clicked, this, &EditorDrawer::dismiss);
}

// The scroll area outlives its bodies and would keep the position of the last use, so the bar goes
// back to 0 before the base class opens the drawer.
void EditorDrawer::open()
{
    m_scroll->verticalScrollBar()->setValue(0);
    Overlay::open();
}

void EditorDrawer::setTexts(const QString& kicker, const QString& title)
{
    m_kicker->setText(kicker);
    m_title->setText(title);
    panel()->setAccessibleName(title);
}

QString EditorDrawer::kicker() const { return m_kicker->text(); }
QString EditorDrawer::title() const { return m_title->text(); }

// The body becomes a child of a fresh holder, which adds the margins and is owned by the scroll
// area in turn; body() still returns the inner widget. The widget passed in must not be the
// current body, since the first line would delete it.
void EditorDrawer::setBody(QWidget* body)
{
    // On the first call takeWidget returns null, and deleting null does nothing.
    delete m_scroll->takeWidget(); // with the previous body inside
    m_bodyWidget = body;
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("drawerBody"));
    auto* margins = new QVBoxLayout(holder);
    margins->setContentsMargins(24, 16, 24, 24);
    margins->addWidget(body);
    m_scroll->setWidget(holder);
}

void EditorDrawer::layoutPanel()
{
    // A host 1400 wide gives a 980 panel at x = 420; one 800 wide gives w = 800 at x = 0, so the
    // drawer covers it.
    const int w = qMin(980, width());
    panel()->setGeometry(width() - w, 0, w, height());
}

// ---- Preview ---------------------------------------------------------------------------------

PreviewModal::PreviewModal(QWidget* host)
    : ModalDialog(host, 920)
{
    setObjectName(QStringLiteral("previewModal"));
    auto* bar = new QHBoxLayout;
    bar->setSpacing(10);
    m_number = new QLabel(panel());
    m_number->setProperty("role", QStringLiteral("muted"));
    m_number->setTextFormat(Qt::PlainText);
    bar->addWidget(m_number, 1);
    m_email = new QPushButton(QStringLiteral("Email"), panel());
    m_share = new QPushButton(QStringLiteral("WhatsApp"), panel());
    m_print = new QPushButton(QStringLiteral("Print"), panel());
    m_download = new QPushButton(QStringLiteral("Download PDF"), panel());
    m_download->setProperty("variant", QStringLiteral("primary"));
    m_footClose = new QPushButton(QStringLiteral("Close"), panel());
    for (QPushButton* b : {m_email, m_share, m_print, m_download, m_footClose})
        bar->addWidget(b);
    bodyLayout()->addLayout(bar);
    m_message = new MessageLine(panel());
    m_message->setObjectName(QStringLiteral("previewMessage"));
    m_message->setTextFormat(Qt::PlainText);
    bodyLayout()->addWidget(m_message);

    m_stack = new QStackedWidget(panel());
    m_loading = new QLabel(QStringLiteral("Loading invoice preview..."), m_stack);
    m_loading->setAlignment(Qt::AlignCenter);
    m_loading->setProperty("role", QStringLiteral("muted"));
    m_document = new QPdfDocument(this);
    m_view = new QPdfView(m_stack);
    m_view->setObjectName(QStringLiteral("previewPdf"));
    m_view->setDocument(m_document);
    m_view->setPageMode(QPdfView::PageMode::MultiPage);
    m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    m_view->setPageSpacing(12);
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_view);
    bodyLayout()->addWidget(m_stack, 1);

    connect(m_email, &QPushButton::clicked, this, &PreviewModal::emailRequested);
    connect(m_share, &QPushButton::clicked, this, &PreviewModal::shareRequested);
    connect(m_download, &QPushButton::clicked, this, &PreviewModal::downloadRequested);
    connect(m_print, &QPushButton::clicked, this, &PreviewModal::printRequested);
    connect(m_footClose, &QPushButton::clicked, this, &PreviewModal::requestClose);
    // Tied to the closed signal rather than to a button, so the PDF is dropped by whichever way
    // the overlay closes.
    connect(this, &Overlay::closed, this, &PreviewModal::release);
}

void PreviewModal::setDocument(const QString& title, const QString& billNumber)
{
    setTitle(title);
    m_view->setAccessibleName(title);
    m_billNumber = billNumber;
    m_number->setText(billNumber);
}

void PreviewModal::setPreparing(bool preparing)
{
    m_preparing = preparing;
    m_stack->setCurrentWidget(preparing ? static_cast<QWidget*>(m_loading) : m_view);
    updateButtons();
}

void PreviewModal::setEmailing(bool emailing)
{
    m_emailing = emailing;
    updateButtons();
}

void PreviewModal::setSharing(bool sharing)
{
    m_sharing = sharing;
    updateButtons();
}

// Derives labels and states from the three flags, so the setters may be called in either order.
// While preparing, the four actions are off; emailing or sharing alone switches off just its own
// button. Close is left enabled throughout.
void PreviewModal::updateButtons()
{
    m_email->setText(m_emailing ? QStringLiteral("Sending...") : QStringLiteral("Email"));
    m_share->setText(m_sharing ? QStringLiteral("Opening...") : QStringLiteral("WhatsApp"));
    m_download->setText(m_preparing ? QStringLiteral("Preparing...") : QStringLiteral("Download PDF"));
    m_email->setEnabled(!m_preparing && !m_emailing);
    m_share->setEnabled(!m_preparing && !m_sharing);
    m_download->setEnabled(!m_preparing);
    m_print->setEnabled(!m_preparing);
}

bool PreviewModal::showPdf(const QByteArray& pdf)
{
    // The document reads from m_buffer and the buffer from m_pdf, so they are closed in that order
    // before the bytes are replaced. QBuffer also refuses setBuffer while it is open.
    m_document->close();
    m_buffer.close();
    m_pdf = pdf;
    // QBuffer keeps a pointer, not a copy, hence the member m_pdf: the argument may be gone while
    // the viewer still reads pages.
    m_buffer.setBuffer(&m_pdf);
    m_buffer.open(QIODevice::ReadOnly);
    m_document->load(&m_buffer);
    setPreparing(false);
    return m_document->status() != QPdfDocument::Status::Error;
}

void PreviewModal::showMessage(bool failed, const QString& text)
{
    if (failed)
        m_message->showError(text);
    else
        m_message->showSuccess(text);
}

// Closes the reader before its source, as showPdf does. It may run on an empty preview, and it
// leaves the three busy flags alone: those change through their setters.
void PreviewModal::release()
{
    m_message->clear();
    m_document->close();
    m_buffer.close();
    m_pdf.clear();
    m_billNumber.clear();
    m_number->clear();
}

void PreviewModal::layoutPanel()
{
    // As tall as the window allows: the page is the point of the preview.
    const int margin = 24;
    // A 1200 x 800 host gives w = 920 and h = 752 at x = 140; a host 800 wide gives w = 752 at x =
    // 24.
    const int w = qMin(920, width() - 2 * margin);
    const int h = height() - 2 * margin;
    panel()->setGeometry((width() - w) / 2, margin, w, h);
}

// ---- WhatsApp without a browser -------------------------------------------------------------

ShareFallbackDialog::ShareFallbackDialog(QWidget* host, const QString& text, const QString& link)
    : ModalDialog(host, 560)
    , m_link(link)
{
    setObjectName(QStringLiteral("shareFallback"));
    setTitle(QStringLiteral("WhatsApp could not be opened"));
    m_text = new QLabel(text, panel());
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bodyLayout()->addWidget(m_text);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Close"), panel());
    m_copy = new QPushButton(QStringLiteral("Copy WhatsApp Link"), panel());
    m_copy->setProperty("variant", QStringLiteral("primary"));
    buttons->addWidget(close);
    buttons->addWidget(m_copy);
    bodyLayout()->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, &ShareFallbackDialog::requestClose);
    // The dialog stays open after copying; the changed label is the sign that the link went to the
    // clipboard.
    connect(m_copy, &QPushButton::clicked, this, [this] {
        QGuiApplication::clipboard()->setText(m_link);
        m_copy->setText(QStringLiteral("Link Copied"));
    });
    // deleteLater waits for the event loop, so the dialog is not destroyed inside its own closed
    // signal. Whoever opens it need not keep the pointer.
    connect(this, &Overlay::closed, this, &QObject::deleteLater);
}

QString ShareFallbackDialog::text() const { return m_text->text(); }

} // namespace qv
