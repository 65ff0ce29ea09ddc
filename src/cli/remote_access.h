#pragma once

#include "builds/build.h"
#include "builds/build_connect_model.h"
#include "builds/follow/build_follower.h"
#include "builds/tunnel_information.h"
#include "builds/view_models/tunnel_attempts.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <optional>

// The remote Mac of a configuration build, from a terminal: once the build is open
// for configuration, its connection details are printed and the SSH tunnel asked
// for is opened, with the window's host-key checks, and kept up until close().
class RemoteAccess : public QObject {
    Q_OBJECT
public:
    enum class Form {
        text, // lines on standard output
        textOnError, // lines on standard error, beside a JSON document of another
        json, // one JSON document on standard output
    };
    struct Options {
        Form form = Form::text;
        // The passwords are printed only where they reach a terminal, not into a CI log.
        bool showPasswords = false;
        std::optional<TunnelInformation> tunnel;
    };

    RemoteAccess(QString key, Options options, QObject *parent = nullptr);

    // Connects the first time the build `follower` fetches is open for configuration.
    void watch(const BuildFollower &follower);
    // The details are printed, and the tunnel asked for is up or has failed.
    bool settled() const;
    // The details could not be fetched, or the tunnel failed.
    bool failed() const { return m_failed; }
    bool hasTunnel() const { return m_options.tunnel.has_value(); }
    // The details were printed: the Mac was reached.
    bool reached() const { return m_printed; }
    // The tunnel was up at some point.
    bool wasForwarding() const { return m_toldForwarding; }
    QCoro::Task<> close();

private:
    QCoro::Task<> connectToMachine();
    void printDetails(const BuildConnectModel &details) const;
    void tunnelChanged();

    const QString m_key;
    const Options m_options;
    bool m_asked = false;
    bool m_printed = false;
    bool m_failed = false;
    bool m_toldForwarding = false;
    TunnelAttempts m_tunnel;
};
