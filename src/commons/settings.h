#pragma once

#include <QProcessEnvironment>
#include <QString>

enum class Environment { prod, local };

// "Environment.prod", "Environment.local".
QString environmentText(Environment environment);

// Where the client finds the service and the pages it links to. Fixed before the
// first request: compiled-in production values, overridden by TARNIX_* variables.
struct Settings {
    Environment environment = Environment::prod;
    QString base; // the service's public web address, no trailing slash
    QString api; // root of the REST interface, no trailing slash
    QString documentationHost; // host of the documentation site
    QString rustdeskRelayHost;
    QString communityChatUrl;
    QString sourceRepositoryUrl;
    QString websiteUrl;
    QString contactEmail;

    static Settings fromEnvironment(const QProcessEnvironment &variables);
};

// The process-wide settings, read from the process environment on first use.
const Settings &settings();

bool isLocalEnvironment();

// The --service option of both programs: `address` becomes the service's address as
// TARNIX_BASE_URL makes it, and the variable wins when both are given. Must come before
// the first use of the settings. False when it is no http:// or https:// address.
bool useServiceOption(const QString &address);
