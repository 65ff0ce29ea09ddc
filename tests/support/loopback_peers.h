#pragma once

#include "commons/platform/sockets.h"

#include <QByteArray>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

// Plain sockets on 127.0.0.1 for the two far ends of a tunnel, each served on
// threads of its own so that the test's event loop stays free.

// Accepts connections until it goes; serves each on a thread with `serve(socket)`.
class LoopbackServer {
public:
    LoopbackServer();
    virtual ~LoopbackServer();
    int port() const { return m_port; }

protected:
    // Call last in the constructor of a subclass: connections are served from then on.
    void start();
    // Stops accepting and waits for the connections; call first in the destructor of a subclass.
    void stop();
    virtual void serve(Sockets::Handle socket) = 0;

private:
    void acceptLoop();

    Sockets::Handle m_listener = Sockets::none;
    int m_port = 0;
    std::atomic<bool> m_stopping = false;
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::vector<Sockets::Handle> m_sockets;
    std::vector<std::thread> m_connections;
};

// Sends back what it receives; ends its side once the peer has ended its own.
class EchoServer : public LoopbackServer {
public:
    EchoServer() { start(); }
    ~EchoServer() override { stop(); }

private:
    void serve(Sockets::Handle socket) override;
};

// Counts and drops what it receives.
class ByteSink : public LoopbackServer {
public:
    ByteSink() { start(); }
    ~ByteSink() override { stop(); }
    int64_t received() const { return m_received; }

private:
    void serve(Sockets::Handle socket) override;
    std::atomic<int64_t> m_received = 0;
};

// One client connection to 127.0.0.1, waited on with time limits.
class LoopbackClient {
public:
    explicit LoopbackClient(int port);
    ~LoopbackClient();
    LoopbackClient(const LoopbackClient &) = delete;
    LoopbackClient &operator=(const LoopbackClient &) = delete;

    bool isConnected() const { return m_socket != Sockets::none; }
    bool send(const QByteArray &bytes);
    // Exactly `count` bytes, or fewer when the peer ended first or time ran out.
    QByteArray receive(qsizetype count, int timeoutMs = 10000);
    void endSending();
    // Waits until the peer ends its side; false when it sends more or time runs out.
    bool waitForEnd(int timeoutMs = 10000);
    // Sends `payload` while receiving, ends its side, and returns what came back
    // until the peer ended its own.
    QByteArray exchange(const QByteArray &payload, int timeoutMs = 30000);

private:
    Sockets::Handle m_socket = Sockets::none;
};
