#pragma once
#include "common/ModalDialog.h"
#include "common/Overlay.h"

#include <QBuffer>
#include <QByteArray>

class QLabel;
class QPdfDocument;
class QPdfView;
class QScrollArea;
class QStackedWidget;

namespace qv {

class MessageLine;

// The register's drawer: a panel at the right edge with a kicker, a title, "Close" and one body
// widget (the document editor). It opens scrolled to the top; "Close", the backdrop and Escape close
// it, asking first when the unsaved check says the body holds changes.
class EditorDrawer : public Overlay {
    Q_OBJECT
public:
    explicit EditorDrawer(QWidget* host);

    void open() override;

    void setTexts(const QString& kicker, const QString& title);
    QString kicker() const;
    QString title() const;
    // Takes ownership; a previous body is deleted.
    void setBody(QWidget* body);
    QWidget* body() const { return m_bodyWidget; }
    QPushButton* closeButton() const { return m_close; }

protected:
    void layoutPanel() override;

private:
    QLabel* m_kicker = nullptr;
    QLabel* m_title = nullptr;
    QPushButton* m_close = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_bodyWidget = nullptr;
};

// The preview of one document: its number, the actions on it and its PDF in a viewer. The PDF
// lives only while the preview shows it.
class PreviewModal : public ModalDialog {
    Q_OBJECT
public:
    explicit PreviewModal(QWidget* host);

    void setDocument(const QString& title, const QString& billNumber);
    QString billNumber() const { return m_billNumber; }
    // Shows "Loading invoice preview..." and turns the buttons off, or back.
    void setPreparing(bool preparing);
    void setEmailing(bool emailing);
    void setSharing(bool sharing);
    // Shows the PDF; false when the viewer cannot read it.
    bool showPdf(const QByteArray& pdf);
    // Forgets the PDF and the number.
    void release();

    QPushButton* emailButton() const { return m_email; }
    QPushButton* shareButton() const { return m_share; }
    QPushButton* downloadButton() const { return m_download; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* footCloseButton() const { return m_footClose; }
    // The outcome of the preview's own actions (e-mail, WhatsApp, download), under its buttons.
    MessageLine* messageLine() const { return m_message; }
    void showMessage(bool failed, const QString& text);
    QPdfView* pdfView() const { return m_view; }
    QPdfDocument* pdfDocument() const { return m_document; }
    QLabel* loadingLabel() const { return m_loading; }

Q_SIGNALS:
    void emailRequested();
    void shareRequested();
    void downloadRequested();
    void printRequested();

protected:
    void layoutPanel() override;

private:
    void updateButtons();

    QString m_billNumber;
    bool m_preparing = false;
    bool m_emailing = false;
    bool m_sharing = false;
    QLabel* m_number = nullptr;
    MessageLine* m_message = nullptr;
    QPushButton* m_email = nullptr;
    QPushButton* m_share = nullptr;
    QPushButton* m_download = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_footClose = nullptr;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_loading = nullptr;
    QPdfView* m_view = nullptr;
    QPdfDocument* m_document = nullptr;
    QBuffer m_buffer;
    QByteArray m_pdf;
};

// Shown when WhatsApp's link could not be opened: what went wrong, where the PDF was saved, and the
// link to copy into a browser or onto a phone. Deletes itself once closed.
class ShareFallbackDialog : public ModalDialog {
    Q_OBJECT
public:
    ShareFallbackDialog(QWidget* host, const QString& text, const QString& link);

    QString text() const;
    QString link() const { return m_link; }
    QPushButton* copyButton() const { return m_copy; }

private:
    QString m_link;
    QLabel* m_text = nullptr;
    QPushButton* m_copy = nullptr;
};

} // namespace qv
