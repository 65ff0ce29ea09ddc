#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class QTcpSocket;

// A real OpenSSH server on 127.0.0.1 with a host key of its own, taking password
// logins of the local account "tarnix" (set up by scripts/setup-test-sshd.sh).
// Stopped when this object goes. A Windows build under Wine asks the Linux
// broker (tarnix-test-broker, at the port in TEST_BROKER_PORT) to run it.
class TestSshd {
public:
    struct Options {
        bool allowForwarding = true;
        // "no" binds forwarded ports on loopback whatever the client asks;
        // "clientspecified" binds where the client asks.
        QString gatewayPorts = QStringLiteral("no");
    };

    explicit TestSshd(Options options);
    TestSshd()
        : TestSshd(Options{})
    {
    }
    ~TestSshd();

    // Why these tests cannot run here, or empty when they can.
    static QString unavailableReason();
    // The test account's password, from TARNIX_TEST_SSH_PASSWORD or the file the setup script wrote.
    static QString password();

    bool isRunning() const { return m_port != 0; }
    int port() const { return m_port; }
    // "SHA256:…", as ssh-keygen prints it.
    QString hostKeyFingerprint() const { return m_fingerprint; }
    // What the server logged so far.
    QByteArray log();
    // Ends every client connection from the server's side, as a machine going down would.
    void endConnections();

private:
    QTemporaryDir m_folder;
    QProcess m_process;
    QByteArray m_log;
    QString m_fingerprint;
    int m_port = 0;
    // Windows: the connection to the broker, which stops the server when it ends.
    std::unique_ptr<QTcpSocket> m_broker;
};

// A port on 127.0.0.1 that nothing listened on a moment ago.
int freeLoopbackPort();
