#pragma once
// What the products screen's widget tests share: one service and account for the case, emptied
// before each test, a signed-in session, the screen opened at a size, items added through the API,
// and quantity prompts answered from a list.
#include "catalogue/ProductsDashboard.h"
#include "common/Branding.h"
#include "common/ImageChooser.h"
#include "support/Accounts.h"
#include "support/ApiClient.h"
#include "support/SignedInSession.h"
#include "support/TestService.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QTest>

#include <memory>

namespace qv::test {

inline QJsonObject item(const QString& name, double quantity, const QString& category = QString())
{
    return {{"productName", name}, {"sku", name.left(3).toUpper()}, {"sellingPrice", 100}, {"purchasePrice", 60},
            {"taxRate", 18}, {"openingQuantity", quantity}, {"category", category}};
}

inline QString pngDataUrl()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return ImageChooser::toDataUrl(QStringLiteral("image/png"), bytes);
}

class ProductsFixture {
public:
    // After the service has started: the account of the whole case; empty when it could not register.
    QString registerOnce()
    {
        applyInterfaceResources(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        api = std::make_unique<ApiClient>(svc.baseUrl());
        account = registerAccount(*api, QStringLiteral("products"));
        return account.ok() ? QString() : account.error;
    }

    // No items, categories or brands; a fresh signed-in session. False when something failed.
    bool reset()
    {
        for (QJsonArray left = listed(); !left.isEmpty(); left = listed())
            for (const QJsonValue& i : std::as_const(left))
                if (api->del(QStringLiteral("/api/items/%1").arg(i.toObject().value("id").toInteger()), account.token).status != 200)
                    return false;
        for (const char* list : {"categories", "brands"}) {
            const QJsonArray entries = api->get(QStringLiteral("/api/") + QLatin1String(list), account.token).object().value("items").toArray();
            for (const QJsonValue& e : entries)
                api->del(QStringLiteral("/api/%1/%2").arg(QLatin1String(list)).arg(e.toObject().value("id").toInteger()), account.token);
        }
        asked.clear();
        session = std::make_unique<SignedInSession>(svc.baseUrl(), account.token);
        return session->waitSignedIn();
    }

    std::unique_ptr<ProductsDashboard> openScreen(const QString& key, QSize size = QSize(1280, 800))
    {
        auto screen = std::make_unique<ProductsDashboard>(session->auth());
        screen->setActiveScreen(key);
        screen->resize(size);
        screen->show();
        if (!QTest::qWaitForWindowExposed(screen.get()) || !QTest::qWaitFor([&] { return !screen->isLoading(); }))
            return nullptr;
        return screen;
    }

    qint64 addItem(const QJsonObject& body)
    {
        const Reply reply = api->post(QStringLiteral("/api/items"), body, account.token);
        if (reply.status != 201)
            qWarning() << reply.describe();
        return reply.object().value("item").toObject().value("id").toInteger();
    }

    QJsonArray listed(const QString& query = QString())
    {
        return api->get(QStringLiteral("/api/items?page=1&pageSize=50&q=") + query, account.token).object().value("items").toArray();
    }

    QJsonObject stored(qint64 id)
    {
        return api->get(QStringLiteral("/api/items/%1").arg(id), account.token).object().value("item").toObject();
    }

    int removeItem(qint64 id) { return api->del(QStringLiteral("/api/items/%1").arg(id), account.token).status; }

    // The screen's quantity prompts answer from `answers` in turn (none left: cancelled); the texts
    // asked, each with its default answer in brackets, go to `asked`.
    void answerPrompts(ProductsDashboard* screen, QStringList answers)
    {
        auto queue = std::make_shared<QStringList>(std::move(answers));
        screen->setPrompt([this, queue](QWidget*, const QString& text, const QString& answer) -> std::optional<QString> {
            asked << text + QStringLiteral(" [") + answer + QLatin1Char(']');
            if (queue->isEmpty())
                return std::nullopt;
            return queue->takeFirst();
        });
    }

    TestService svc;
    std::unique_ptr<ApiClient> api;
    Account account;
    std::unique_ptr<SignedInSession> session;
    QStringList asked;
};

} // namespace qv::test
