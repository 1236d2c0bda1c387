/*
 * Plays two kinds of scale for the tests: one that answers requests on a pseudo-terminal, and one
 * that pushes prepared bytes to a TCP client on loopback. Each constructor readies its descriptors
 * before it starts the thread, so the device path or the port can be handed to a link as soon as
 * the object exists. Thread and test share an atomic stop flag, atomic progress values and, for
 * the terminal, a request log behind a mutex. The destructors raise the flag and join before
 * closing descriptors that the thread may still be using.
 */
#include "fake_scales.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace vorta::weighbridge::testing {

PseudoTerminalScale::PseudoTerminalScale(ScaleBehaviour behaviour) : m_behaviour(std::move(behaviour))
{
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
        throw std::runtime_error("no pseudo-terminal");
    // The name sits in storage that a later ptsname call may overwrite, so it is copied at once.
    m_slavePath = QString::fromLocal8Bit(ptsname(m_master));
    m_slaveKeeper = ::open(ptsname(m_master), O_RDWR | O_NOCTTY);
    // Raw on the far end too, so that the request arrives at once and nothing is echoed back.
    termios raw{};
    tcgetattr(m_slaveKeeper, &raw);
    cfmakeraw(&raw);
    tcsetattr(m_slaveKeeper, TCSANOW, &raw);
    m_thread = std::thread([this] { run(); });
}

PseudoTerminalScale::~PseudoTerminalScale()
{
    m_stop = true;
    m_thread.join();
    ::close(m_slaveKeeper);
    ::close(m_master);
}

QByteArray PseudoTerminalScale::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void PseudoTerminalScale::run()
{
    while (!m_stop) {
        pollfd p{m_master, POLLIN, 0};
        // The 20 ms limit bounds how long the destructor waits for an idle thread to notice
        // m_stop.
        if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN))
            continue;
        char buffer[256];
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            continue;
        {
            std::lock_guard lock(m_mutex);
            m_requests.append(buffer, n);
        }
        // One request per read: the link writes one and waits for its answer.
        const int request = ++m_count;
        // The pause is slept in 5 ms steps, so that a long delay does not hold up the destructor.
        if (m_behaviour.delay.count() > 0 && (request == 1 || !m_behaviour.onlyFirstDelayed)) {
            const auto until = std::chrono::steady_clock::now() + m_behaviour.delay;
            while (!m_stop && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Calling an empty std::function would throw, so an unset one counts as a scale that gives
        // no answer.
        const QByteArray reply = m_behaviour.answer ? m_behaviour.answer(request) : QByteArray();
        if (!reply.isEmpty() && !m_stop)
            (void)!::write(m_master, reply.constData(), size_t(reply.size()));
    }
}

PushingScaleServer::PushingScaleServer(std::vector<QByteArray> pieces, std::chrono::milliseconds pause,
                                       bool dieAfter, quint16 port)
    : m_pieces(std::move(pieces)), m_pause(pause), m_dieAfter(dieAfter)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // Lets a second server bind the port while connections of an earlier one still linger in
    // TIME_WAIT.
    const int reuse = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 1) != 0)
        throw std::runtime_error("no loopback listener");
    // With port 0 the kernel picks the number at bind, and getsockname is how it becomes known.
    socklen_t length = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { run(); });
}

PushingScaleServer::~PushingScaleServer()
{
    m_stop = true;
    m_thread.join();
    if (m_listener >= 0)
        ::close(m_listener);
}

void PushingScaleServer::run()
{
    int client = -1;
    while (!m_stop && client < 0) {
        pollfd p{m_listener, POLLIN, 0};
        if (::poll(&p, 1, 20) > 0)
            client = ::accept(m_listener, nullptr, nullptr);
    }
    if (client < 0)
        return;
    // Without this, small pieces could be held back and merged, losing the splits a test asks for.
    const int on = 1;
    ::setsockopt(client, IPPROTO_TCP, 1 /* TCP_NODELAY */, &on, sizeof on);
    for (const QByteArray& piece : m_pieces) {
        if (m_stop)
            break;
        (void)!::send(client, piece.constData(), size_t(piece.size()), MSG_NOSIGNAL);
        // The pause follows the last piece too, before the connection is closed or kept silent.
        const auto until = std::chrono::steady_clock::now() + m_pause;
        while (!m_stop && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (m_dieAfter) {
        ::close(client);
        ::close(m_listener);
        // Tells the destructor that the listener is closed already.
        m_listener = -1;
        m_done = true;
        return;
    }
    m_done = true;
    while (!m_stop)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::close(client);
}

} // namespace vorta::weighbridge::testing
