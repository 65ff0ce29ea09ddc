#include "test_sshd.h"

#include "broker_client.h"

namespace {

QByteArray decodedAnswer(const QByteArray &request)
{
    const std::unique_ptr<QTcpSocket> broker = BrokerClient::connect();
    if (!broker)
        return {};
    const QList<QByteArray> answer = BrokerClient::ask(*broker, request);
    return answer.size() == 2 ? QByteArray::fromBase64(answer.at(1)) : QByteArray();
}

} // namespace

QString TestSshd::unavailableReason()
{
    if (qEnvironmentVariableIsEmpty("TEST_BROKER_PORT"))
        return QStringLiteral("no SSH broker: under Wine these tests run through scripts/test-windows.sh");
    if (!BrokerClient::connect())
        return QStringLiteral("the SSH broker does not answer");
    return QString::fromUtf8(decodedAnswer("unavailable"));
}

QString TestSshd::password()
{
    return QString::fromUtf8(decodedAnswer("password"));
}

TestSshd::TestSshd(Options options)
    : m_broker(BrokerClient::connect())
{
    if (!m_broker)
        return;
    const QList<QByteArray> answer = BrokerClient::ask(
        *m_broker, "start " + QByteArray(options.allowForwarding ? "1" : "0") + ' ' + options.gatewayPorts.toUtf8());
    if (answer.size() == 3 && answer.at(0) == "ready") {
        m_port = answer.at(1).toInt();
        m_fingerprint = QString::fromUtf8(answer.at(2));
    }
}

TestSshd::~TestSshd() = default;

void TestSshd::endConnections()
{
    if (m_broker)
        BrokerClient::ask(*m_broker, "end");
}

QByteArray TestSshd::log()
{
    if (m_broker) {
        const QList<QByteArray> answer = BrokerClient::ask(*m_broker, "log");
        if (answer.size() == 2)
            m_log = QByteArray::fromBase64(answer.at(1));
    }
    return m_log;
}
