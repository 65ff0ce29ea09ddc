#include "broker_client.h"

#include <QDeadlineTimer>

namespace BrokerClient {

std::unique_ptr<QTcpSocket> connect()
{
    const int port = qEnvironmentVariableIntValue("TEST_BROKER_PORT");
    if (port == 0)
        return nullptr;
    auto broker = std::make_unique<QTcpSocket>();
    broker->connectToHost(QHostAddress::LocalHost, quint16(port));
    if (!broker->waitForConnected(answerLimitMs))
        return nullptr;
    return broker;
}

QList<QByteArray> ask(QTcpSocket &broker, const QByteArray &request)
{
    broker.write(request + '\n');
    const QDeadlineTimer deadline(answerLimitMs);
    while (!broker.canReadLine() && broker.waitForReadyRead(int(deadline.remainingTime()))) { }
    // Only the line end goes: an empty last word (base64 of nothing) stays a word.
    return broker.readLine().replace('\n', "").split(' ');
}

} // namespace BrokerClient
