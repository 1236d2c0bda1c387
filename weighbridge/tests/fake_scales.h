#pragma once
// Scales as the tests meet them: a pseudo-terminal whose far end answers each request as a scale's
// indicator does, and a loopback TCP server that pushes readings. Both run on threads of their own
// and stop with their destructor.
#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vorta::weighbridge::testing {

// What the indicator on the pseudo-terminal does with a request.
struct ScaleBehaviour
{
    // The bytes answered to the n-th request (n from 1); empty: no answer.
    std::function<QByteArray(int request)> answer;
    // Pause before answering.
    std::chrono::milliseconds delay{0};
    // Only the first request waits that long, when set.
    bool onlyFirstDelayed = false;
};

class PseudoTerminalScale
{
public:
    explicit PseudoTerminalScale(ScaleBehaviour behaviour);
    ~PseudoTerminalScale();

    // The device path a link opens ("/dev/pts/N").
    QString devicePath() const { return m_slavePath; }
    // Requests received so far, as bytes.
    QByteArray requests() const;
    int requestCount() const { return m_count.load(); }

private:
    void run();

    ScaleBehaviour m_behaviour;
    int m_master = -1;
    int m_slaveKeeper = -1; // keeps the terminal alive while no link has it open
    QString m_slavePath;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_count{0};
    mutable std::mutex m_mutex;
    QByteArray m_requests;
    std::thread m_thread;
};

// A scale server on 127.0.0.1 that, once a client connects, writes each of `pieces` in turn, waiting
// `pause` between two, then keeps the connection open until destroyed, or, with `dieAfter`, goes away
// at once: the connection and the listener closed, as a server whose program ended. `port` 0: any
// free port; else that one (a server coming back where an earlier one died).
class PushingScaleServer
{
public:
    PushingScaleServer(std::vector<QByteArray> pieces, std::chrono::milliseconds pause, bool dieAfter = false,
                       quint16 port = 0);
    ~PushingScaleServer();

    quint16 port() const { return m_port; }
    bool allWritten() const { return m_done.load(); }

private:
    void run();

    std::vector<QByteArray> m_pieces;
    std::chrono::milliseconds m_pause;
    bool m_dieAfter;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

} // namespace vorta::weighbridge::testing
