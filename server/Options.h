#pragma once
#include "Service.h"

#include <QStringList>

namespace qv::server {

// What the command line asks for.
struct Invocation {
    enum class Command { Serve, CreateAdmin, Help } command = Command::Serve;
    ServiceConfig config;
    // create-admin
    QString adminEmail;
    QString adminPassword;
    QString adminName;
    QString error; // non-empty when the command line cannot be used
};

// Reads the environment (QUORVIX_…) first, then the command line, which wins.
Invocation parseInvocation(const QStringList& args);
QString usageText();

// Creates an administrator, or promotes an existing account (by e-mail) and sets its password.
// Returns 0 on success; prints what it did to stdout, failures to stderr.
int createAdmin(const Invocation& inv);

} // namespace qv::server
