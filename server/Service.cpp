#include "Service.h"

#include <httplib.h>

#include <chrono>
#include <thread>

namespace qv::server {

struct Service::Impl {
    ServiceConfig config;
    std::unique_ptr<httplib::Server> http;
    std::thread thread;
    int port = 0;
};

Service::Service(ServiceConfig config)
    : d(std::make_unique<Impl>())
{
    d->config = std::move(config);
}

Service::~Service() { stop(); }

bool Service::start(QString* error)
{
    d->http = std::make_unique<httplib::Server>();
    d->http->set_tcp_nodelay(true);
    d->http->set_error_handler([](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"message":"Not found"})", "application/json");
    });
    const std::string host = d->config.listenHost.toStdString();
    d->port = d->config.port == 0 ? d->http->bind_to_any_port(host) : (d->http->bind_to_port(host, d->config.port) ? d->config.port : -1);
    if (d->port <= 0) {
        if (error)
            *error = QStringLiteral("cannot listen on %1:%2").arg(d->config.listenHost).arg(d->config.port);
        return false;
    }
    d->thread = std::thread([this] { d->http->listen_after_bind(); });
    while (!d->http->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void Service::stop()
{
    if (d->http)
        d->http->stop();
    if (d->thread.joinable())
        d->thread.join();
    d->http.reset();
}

bool Service::isRunning() const { return d->http && d->http->is_running(); }
int Service::port() const { return d->port; }
QString Service::baseUrl() const
{
    return QStringLiteral("http://%1:%2").arg(d->config.listenHost).arg(d->port);
}

} // namespace qv::server
