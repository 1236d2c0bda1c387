/*
 * Runs the scale's input and output on a separate thread, with ScaleLink as the owner's side and
 * ScaleWorker as the device's side. The owner calls into the worker through queued or blocking
 * invocations, and results come back as signals of the link and two atomics. In serial mode two
 * single-shot timers alternate between sending a request and reading its answer. In TCP mode the
 * server pushes readings, a silence timer detects a dead connection and a reconnect timer spaces
 * the attempts. The port, socket and timers are created and deleted on the worker's thread, as Qt
 * requires.
 */
#include "weighbridge/scale_link.h"

#include "weighbridge/scale_reading.h"

#include <QSignalBlocker>
#include <QTcpSocket>
#include <QTimer>
#include <QtSerialPort/QSerialPort>

namespace vorta::weighbridge {

namespace {

QString portError(const QString& device, const QSerialPort& port)
{
    return QStringLiteral("Impossible d'ouvrir le port de la balance %1 : %2")
        .arg(device, port.errorString());
}

} // namespace

ScaleLink::ScaleLink(const ScaleSettings& settings, int answerWait, QObject* parent)
    : QObject(parent), m_settings(settings), m_answerWait(answerWait)
{
    // Queued signals can carry a ScaleReading between threads only once its type is registered.
    qRegisterMetaType<ScaleReading>();
    m_thread.setObjectName(QStringLiteral("scale-link"));
}

// The worker copies these values when start() creates it, so a later change waits for the next
// start.
void ScaleLink::setTcpTimings(int silenceMs, int reconnectMs)
{
    m_silenceMs = silenceMs;
    m_reconnectMs = reconnectMs;
}

ScaleLink::~ScaleLink()
{
    // The thread must have ended before m_thread is destroyed, since Qt aborts the program when a
    // running QThread is destroyed.
    stop();
}

bool ScaleLink::isRunning() const
{
    return m_thread.isRunning();
}

// Must not be called from the link's own thread: the blocking call would wait for itself. A second
// call while a worker exists returns true without looking at the port.
bool ScaleLink::start(QString* error)
{
    if (m_worker)
        return true;
    m_worker = new detail::ScaleWorker(*this, m_settings, m_answerWait, m_silenceMs, m_reconnectMs);
    // The worker is created without a parent because Qt refuses to move an object that has one.
    m_worker->moveToThread(&m_thread);
    m_thread.start();
    if (m_settings.tcp) {
        QMetaObject::invokeMethod(m_worker, &detail::ScaleWorker::connectSocket, Qt::QueuedConnection);
        return true;
    }
    bool opened = false;
    QString reason;
    // Blocking lets the lambda safely write to the locals it captures by reference, and makes the
    // result known before returning.
    QMetaObject::invokeMethod(
        m_worker, [&] { opened = m_worker->openPort(&reason); }, Qt::BlockingQueuedConnection);
    // Polling starts even when the port failed to open; pollOnce then re-arms itself until a port
    // is open.
    QMetaObject::invokeMethod(m_worker, &detail::ScaleWorker::startPolling, Qt::QueuedConnection);
    if (!opened && error)
        *error = reason;
    return opened;
}

void ScaleLink::stop()
{
    if (!m_worker)
        return;
    if (m_thread.isRunning()) {
        // The worker's event loop must still be running to execute this call, so it comes before
        // quit(). After wait() no code runs on that thread, and the worker can be deleted from
        // here.
        QMetaObject::invokeMethod(m_worker, &detail::ScaleWorker::shutDown, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    delete m_worker; // its port, socket and timers went in shutDown, on their own thread
    m_worker = nullptr;
    m_portOpen = false;
}

bool ScaleLink::setPortOpen(bool open, QString* error)
{
    if (!m_worker || m_settings.tcp)
        return false;
    bool isOpen = false;
    QString reason;
    QMetaObject::invokeMethod(
        m_worker,
        [&] {
            if (open)
                m_worker->openPort(&reason);
            else
                m_worker->closePort();
            // Read on the worker's thread after the action, so a failed opening gives false, and
            // so does a close.
            isOpen = m_portOpen.load();
        },
        Qt::BlockingQueuedConnection);
    if (!isOpen && open && error)
        *error = reason;
    return isOpen;
}

bool ScaleLink::applySerialPortSettings(const SerialPortSettings& settings, QString* error)
{
    // Kept even when the link is not started, so that the next start() uses the new settings.
    m_settings.serial = settings;
    if (!m_worker)
        return true;
    bool ok = true;
    QString reason;
    QMetaObject::invokeMethod(
        m_worker, [&] { ok = m_worker->reconfigure(settings, &reason); }, Qt::BlockingQueuedConnection);
    if (!ok && error)
        *error = reason;
    return ok;
}

namespace detail {

ScaleWorker::ScaleWorker(ScaleLink& link, const ScaleSettings& settings, int answerWait, int silenceMs,
                         int reconnectMs)
    : m_link(link), m_settings(settings), m_answerWait(answerWait), m_silenceMs(silenceMs),
      m_reconnectMs(reconnectMs)
{
}

ScaleWorker::~ScaleWorker() = default;

bool ScaleWorker::openPort(QString* error)
{
    // Created on first use, on the worker's thread, then reused by later openings.
    if (!m_port)
        m_port = new QSerialPort(this);
    if (m_port->isOpen()) {
        m_link.m_portOpen = true;
        return true;
    }
    applySerialSettings(*m_port, m_settings.serial);
    const bool opened = m_port->open(QIODevice::ReadWrite);
    if (!opened) {
        // The reason is read before close(), because closing a port that is not open replaces its
        // error.
        if (error)
            *error = portError(serialDevicePath(m_settings.serial.port), *m_port);
        m_port->close();
    }
    m_link.m_portOpen = opened;
    return opened;
}

void ScaleWorker::closePort()
{
    if (m_answerTimer)
        m_answerTimer->stop();
    // Noted before closing, so that only a port that really was open yields a not-answering
    // reading; closing twice reports once.
    const bool wasOpen = m_port && m_port->isOpen();
    if (m_port)
        m_port->close();
    m_link.m_portOpen = false;
    // The last answer is no longer the weight on the bridge.
    if (wasOpen && !m_stopping)
        hand(ScaleReading::notAnswering(QDateTime::currentDateTime()));
}

// On a closed port the settings are only stored for the next opening, and the result is true. An
// open port is closed first, so the owner receives a not-answering reading before the new
// readings.
bool ScaleWorker::reconfigure(const SerialPortSettings& settings, QString* error)
{
    m_settings.serial = settings;
    const bool wasOpen = m_port && m_port->isOpen();
    closePort();
    return wasOpen ? openPort(error) : true;
}

void ScaleWorker::startPolling()
{
    if (m_pollTimer || m_stopping)
        return;
    m_pollTimer = new QTimer(this);
    // Single shot, because the next request is armed only after the previous answer was read, so
    // requests do not overlap. With an interval of 500 ms and a wait of 100 ms, a request leaves
    // about every 600 ms.
    m_pollTimer->setSingleShot(true);
    m_pollTimer->setInterval(m_settings.interval);
    connect(m_pollTimer, &QTimer::timeout, this, &ScaleWorker::pollOnce);
    m_answerTimer = new QTimer(this);
    m_answerTimer->setSingleShot(true);
    m_answerTimer->setInterval(m_answerWait);
    connect(m_answerTimer, &QTimer::timeout, this, &ScaleWorker::readAnswer);
    m_pollTimer->start();
}

void ScaleWorker::pollOnce()
{
    if (m_stopping)
        return;
    if (!m_port || !m_port->isOpen()) {
        m_pollTimer->start(); // nothing read while disconnected: the reading keeps its last value
        return;
    }
    // An answer that came after the previous read's moment belongs to that request, not to this one.
    m_port->clear(QSerialPort::Input);
    m_port->readAll();
    m_port->write(m_settings.charToSend.toLatin1());
    // A timer rather than a sleep, so the thread can still serve a close or a shutdown during the
    // wait.
    m_answerTimer->start();
}

// Whatever has arrived by the end of the wait is taken as the answer; even an empty one is handed
// on as a reading.
void ScaleWorker::readAnswer()
{
    if (m_stopping)
        return;
    if (m_port && m_port->isOpen())
        hand(ScaleReading(cleanSerialAnswer(m_port->readAll()), QDateTime::currentDateTime()));
    m_pollTimer->start();
}

void ScaleWorker::connectSocket()
{
    if (m_socket || m_stopping)
        return;
    m_socket = new QTcpSocket(this);
    m_silenceTimer = new QTimer(this);
    m_silenceTimer->setSingleShot(true);
    m_silenceTimer->setInterval(m_silenceMs);
    // A server whose computer went down never closes its end: silence is the only sign of it.
    connect(m_silenceTimer, &QTimer::timeout, this, [this] {
        if (m_stopping)
            return;
        {
            // abort() would otherwise emit disconnected, and the loss would be reported as a
            // closed connection instead of as silence.
            const QSignalBlocker quiet(m_socket);
            m_socket->abort();
        }
        serverLost(
            QStringLiteral("Erreur connexion avec serveur pont bascule : aucune pesée reçue depuis %1 s")
                .arg(m_silenceMs / 1000.0));
    });
    m_reconnectTimer = new QTimer(this);
    m_reconnectTimer->setSingleShot(true);
    m_reconnectTimer->setInterval(m_reconnectMs);
    connect(m_reconnectTimer, &QTimer::timeout, this, [this] {
        if (m_stopping)
            return;
        // What is left of the lost connection goes without being reported as a second loss.
        {
            const QSignalBlocker quiet(m_socket);
            m_socket->abort();
        }
        reachServer();
    });
    connect(m_socket, &QTcpSocket::readyRead, this, &ScaleWorker::socketReadable);
    connect(m_socket, &QTcpSocket::connected, this, [this] {
        // Text left incomplete by an earlier connection must not be joined to the first bytes of
        // this one.
        m_pushed.reset();
        m_silenceTimer->start();
        emit m_link.socketStateChanged(true, {});
    });
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        serverLost(
            QStringLiteral("Erreur connexion avec serveur pont bascule : %1").arg(m_socket->errorString()));
    });
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        serverLost(QStringLiteral("Erreur connexion avec serveur pont bascule : la connexion a été fermée"));
    });
    reachServer();
}

void ScaleWorker::reachServer()
{
    // A host that drops the attempt answers nothing for minutes: the silence ends the attempt too.
    m_silenceTimer->start();
    m_socket->connectToHost(m_settings.host, quint16(m_settings.tcpPort));
}

void ScaleWorker::socketReadable()
{
    const QStringList readings = m_pushed.feed(m_socket->readAll());
    for (const QString& text : readings)
        hand(ScaleReading(text, QDateTime::currentDateTime()));
    // Only a whole reading restarts the silence timer; a server that sends fragments without
    // completing one still counts as silent.
    if (!readings.isEmpty())
        m_silenceTimer->start();
}

void ScaleWorker::serverLost(const QString& error)
{
    // A server that goes away raises an error and a disconnection: one loss, one report, one retry.
    if (m_stopping || m_reconnectTimer->isActive())
        return;
    m_pushed.reset();
    m_silenceTimer->stop();
    // The state first: whoever waits on the reading finds the reason already given.
    emit m_link.socketStateChanged(false, error);
    hand(ScaleReading::notAnswering(QDateTime::currentDateTime()));
    m_reconnectTimer->start();
}

// Numbers the reading, then emits the link's signal from the worker's thread; the link lives on
// the owner's thread, so default connections there are queued. The count is not reset by stop(),
// so numbers keep rising over a restart.
void ScaleWorker::hand(const ScaleReading& reading)
{
    const quint64 sequence = ++m_link.m_sequence;
    emit m_link.reading(reading, sequence);
}

void ScaleWorker::shutDown()
{
    // Set before anything is torn down: aborting a connected socket emits disconnected, and
    // serverLost must then return at once instead of using deleted timers.
    m_stopping = true;
    delete m_pollTimer;
    m_pollTimer = nullptr;
    delete m_answerTimer;
    m_answerTimer = nullptr;
    delete m_silenceTimer;
    m_silenceTimer = nullptr;
    delete m_reconnectTimer;
    m_reconnectTimer = nullptr;
    if (m_port) {
        m_port->close();
        delete m_port;
        m_port = nullptr;
    }
    if (m_socket) {
        m_socket->abort();
        delete m_socket;
        m_socket = nullptr;
    }
    m_link.m_portOpen = false;
}

} // namespace detail

} // namespace vorta::weighbridge
