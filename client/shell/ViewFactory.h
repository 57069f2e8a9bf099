#pragma once
#include <QString>

class QObject;
class QWidget;

namespace qv {

class AuthStore;

// What views may need from the program-wide objects.
struct ViewContext {
    AuthStore* auth = nullptr;
};

namespace views {

// The view class that shows a screen key and the document type it passes ("" when none).
struct ScreenRoute {
    QString viewClass;
    QString documentType;
};
ScreenRoute routeFor(const QString& key);

// A new workspace view for the key; its inputs are set with applyInputs().
QWidget* createView(const QString& key, const ViewContext& context, QWidget* parent);
// The administrator console.
QWidget* createAdminConsole(const ViewContext& context, QWidget* parent);

// Sets `activeScreen`, `documentType` and `targetInvoiceNumber` on a view.
void applyInputs(QWidget* view, const QString& key, const QString& targetInvoiceNumber);

// Connects the view's navigate(QString, QJsonObject) signal, when it has one, to the receiver's
// slot of the same signature.
void connectNavigate(QWidget* view, QObject* receiver, const char* slotSignature);

} // namespace views
} // namespace qv
