// The stand-ins' client link against a protocol peer on loopback: a link is lost only when the
// peer stays silent after a keep-alive, never because the link's own thread was busy in a handler.

#include "SimFields.h"
#include "SimLink.h"
#include "SimMessage.h"

#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_simlink {

namespace {

constexpr int kKeepalive_ms = 100;
// Long beside the keep-alive: an answering peer's thread, starved on a loaded machine, must not
// look silent. The cases still span several time-outs.
constexpr int kLinkTimeout_ms = 1000;
constexpr int kTick_ms = 50;
// Peer ticks a handler stays busy: three link time-outs.
constexpr int kBusyTicks = 3 * kLinkTimeout_ms / kTick_ms;
constexpr int kWait_ms = 30000;

// The far end of one link, on a thread of its own so that the test's thread may block in
// SimLink::Open: greets, answers pings while answering is on, and sends an event on every tick
// while talking is on. The switches and counters are read and set from any thread.
class Peer : public QObject
{
    Q_OBJECT
public:
    std::atomic<bool> answering{true};
    std::atomic<bool> talking{false};
    std::atomic<int> ticks{0};
    std::atomic<int> pings{0};

    Peer()
    {
        moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(this, &Peer::Listen, Qt::BlockingQueuedConnection);
    }

    ~Peer() override
    {
        QMetaObject::invokeMethod(this, &Peer::Shut, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    LoopbackEndpoint Endpoint() const { return {"127.0.0.1", m_port}; }

    void SendEventSoon()
    {
        QMetaObject::invokeMethod(this, [this] { SendEvent(); });
    }

private:
    void Listen()
    {
        m_server = new QTcpServer(this);
        m_server->listen(QHostAddress::LocalHost, 0);
        m_port = m_server->serverPort();
        connect(m_server, &QTcpServer::newConnection, this, [this] {
            m_socket = m_server->nextPendingConnection();
            connect(m_socket, &QTcpSocket::readyRead, this, &Peer::Read);
            Write(NY_SIM_HELLO, NY_SIM_EVENT, 0, SimFields().Set("nonce", "peer").Format());
        });
        m_timer = new QTimer(this);
        connect(m_timer, &QTimer::timeout, this, [this] {
            ++ticks;
            if (talking)
                SendEvent();
        });
        m_timer->start(kTick_ms);
    }

    void Shut()
    {
        delete m_timer;
        delete m_socket;
        delete m_server;
    }

    void SendEvent() { Write(NY_SIM_ALARM, NY_SIM_EVENT, 0, SimFields().Set("channel", 0).Format()); }

    void Write(uint16_t command, uint16_t kind, uint32_t sequence, const std::string& body)
    {
        if (!m_socket)
            return;
        SimMessage message;
        message.command = command;
        message.kind = kind;
        message.sequence = sequence;
        message.body = body;
        const std::string bytes = EncodeSimMessage(message);
        m_socket->write(bytes.data(), static_cast<qint64>(bytes.size()));
    }

    void Read()
    {
        const QByteArray bytes = m_socket->readAll();
        m_reader.Append(bytes.constData(), static_cast<size_t>(bytes.size()));
        SimMessage message;
        while (m_reader.Next(&message) == SimMessageReader::Result::Message) {
            if (message.kind != NY_SIM_REQUEST || message.command != NY_SIM_PING)
                continue;
            ++pings;
            if (answering)
                Write(NY_SIM_PING, NY_SIM_ANSWER, message.sequence, std::string());
        }
    }

    QThread m_thread;
    QTcpServer* m_server = nullptr;
    QTcpSocket* m_socket = nullptr;
    QTimer* m_timer = nullptr;
    SimMessageReader m_reader;
    int m_port = 0;
};

// What the link's handlers saw; the first event's handler stays busy until released.
struct Seen
{
    std::atomic<int> events{0};
    std::atomic<bool> lost{false};
    std::mutex mutex;
    std::condition_variable released_changed;
    bool released = false;

    void Release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        released_changed.notify_all();
    }
};

std::unique_ptr<SimLink> OpenLink(const Peer& peer, const std::shared_ptr<Seen>& seen)
{
    SimLink::Options options;
    options.keepalive_ms = kKeepalive_ms;
    options.link_timeout_ms = kLinkTimeout_ms;
    std::unique_ptr<SimLink> link = SimLink::Open(peer.Endpoint(), options);
    if (!link)
        return nullptr;
    link->SetHandlers(
        [seen](const SimMessage&) {
            if (++seen->events != 1)
                return;
            std::unique_lock<std::mutex> lock(seen->mutex);
            seen->released_changed.wait(lock, [&] { return seen->released; });
        },
        [seen] { seen->lost = true; });
    return link;
}

} // namespace

class tst_SimLink : public QObject
{
    Q_OBJECT
private slots:
    void busyHandlerKeepsTheLink_data();
    void busyHandlerKeepsTheLink();
    void silenceAfterAPing_data();
    void silenceAfterAPing();
};

void tst_SimLink::busyHandlerKeepsTheLink_data()
{
    QTest::addColumn<bool>("peerTalks");
    QTest::newRow("peer keeps talking") << true;
    QTest::newRow("peer only answers pings") << false;
}

// The handler of the first event blocks for several link time-outs of the peer's clock.
void tst_SimLink::busyHandlerKeepsTheLink()
{
    QFETCH(bool, peerTalks);
    Peer peer;
    const auto seen = std::make_shared<Seen>();
    const std::unique_ptr<SimLink> link = OpenLink(peer, seen);
    QVERIFY(link);
    // Closing the link waits for its thread, so the handler is let go on every way out.
    const auto release = qScopeGuard([&seen] { seen->Release(); });

    peer.SendEventSoon();
    QTRY_COMPARE_WITH_TIMEOUT(seen->events.load(), 1, kWait_ms);
    peer.talking = peerTalks;
    const int busyFrom = peer.ticks;
    QTRY_VERIFY_WITH_TIMEOUT(peer.ticks >= busyFrom + kBusyTicks, kWait_ms);
    seen->Release();

    // A loss would be reported as soon as the handler returns, before any later event.
    peer.talking = true;
    QTRY_VERIFY_WITH_TIMEOUT(seen->events >= 5 || seen->lost, kWait_ms);
    QVERIFY(!seen->lost);
    QVERIFY(link->IsOpen());
}

void tst_SimLink::silenceAfterAPing_data()
{
    QTest::addColumn<bool>("peerAnswers");
    QTest::newRow("peer answers its pings") << true;
    QTest::newRow("peer stays silent") << false;
}

// A peer that says nothing but answers the keep-alive keeps the link over many time-outs; one
// that does not answer is reported lost.
void tst_SimLink::silenceAfterAPing()
{
    QFETCH(bool, peerAnswers);
    Peer peer;
    const auto seen = std::make_shared<Seen>();
    const std::unique_ptr<SimLink> link = OpenLink(peer, seen);
    QVERIFY(link);
    const auto release = qScopeGuard([&seen] { seen->Release(); });

    peer.answering = peerAnswers;
    const int manyTimeouts = 3 * kLinkTimeout_ms / kKeepalive_ms;
    QTRY_VERIFY_WITH_TIMEOUT(seen->lost || peer.pings >= manyTimeouts, kWait_ms);
    QCOMPARE(seen->lost.load(), !peerAnswers);
    QCOMPARE(link->IsOpen(), peerAnswers);
}

QTEST_GUILESS_MAIN(tst_SimLink)
} // namespace tst_simlink

#include "tst_simlink.moc"
