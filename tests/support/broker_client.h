#pragma once

#include <QByteArray>
#include <QList>
#include <QTcpSocket>

#include <memory>

// The client side of the test broker (test_broker.cpp), which runs Linux's programs
// for the tests of the Windows build; its port is in TEST_BROKER_PORT.
namespace BrokerClient {

constexpr int answerLimitMs = 90000;

// A connection to it, or none when no broker is set or it does not answer.
std::unique_ptr<QTcpSocket> connect();
// One request line, and the words of its answer line.
QList<QByteArray> ask(QTcpSocket &broker, const QByteArray &request);

} // namespace BrokerClient
