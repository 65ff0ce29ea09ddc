#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class TestSshd;

// A tarnix-local-service process on a free port with its own data folder,
// asked to stop when this object goes.
class LocalService {
public:
    explicit LocalService(QStringList extraArguments = {});

    // The second demo user, a member of the demo user's team.
    static const QString memberEmail;
    static const QString memberPassword;
    ~LocalService();

    bool isRunning() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }
    QString dataFolder() const { return m_data.path(); }
    // Freezes the process, so that requests wait unanswered until resume().
    void pause();
    void resume();
    // Stops the service; true when it ended by itself with status 0.
    bool stop();
    // Everything it printed so far.
    QByteArray output();

private:
    QTemporaryDir m_data;
    QProcess m_process;
    QString m_address;
    QByteArray m_output;
};

// A service whose configuration builds hand out `sshd`, with its host key, as their
// machine, moving `speed` times as fast as real builds.
std::unique_ptr<LocalService> serviceWithMachine(const TestSshd &sshd, const QString &speed);
