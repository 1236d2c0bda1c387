#include "weighbridge/scale_link.h"

#include "weighbridge/scale_reading.h"

#include <QTcpSocket>
#include <QTimer>
#include <QtSerialPort/QSerialPort>

namespace vorta::weighbridge {

namespace {

// A pushed piece that no line end follows is shown once the server has been quiet this long, for
// servers that end their readings with nothing.
constexpr int kQuietFlushMs = 200;

QString portError(const QString& device, const QSerialPort& port)
{
    return QStringLiteral("Impossible d'ouvrir le port de la balance %1 : %2")
        .arg(device, port.errorString());
}

} // namespace

ScaleLink::ScaleLink(const ScaleSettings& settings, int answerWait, QObject* parent)
    : QObject(parent), m_settings(settings), m_answerWait(answerWait)
{
    m_thread.setObjectName(QStringLiteral("scale-link"));
}

ScaleLink::~ScaleLink()
{
    stop();
}

bool ScaleLink::isRunning() const
{
    return m_thread.isRunning();
}

bool ScaleLink::start(QString* error)
{
    if (m_worker)
        return true;
    m_worker = new detail::ScaleWorker(*this, m_settings, m_answerWait);
    m_worker->moveToThread(&m_thread);
    m_thread.start();
    if (m_settings.tcp) {
        QMetaObject::invokeMethod(m_worker, &detail::ScaleWorker::connectSocket, Qt::QueuedConnection);
        return true;
    }
    bool opened = false;
    QString reason;
    QMetaObject::invokeMethod(
        m_worker, [&] { opened = m_worker->openPort(&reason); }, Qt::BlockingQueuedConnection);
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
            isOpen = m_portOpen.load();
        },
        Qt::BlockingQueuedConnection);
    if (!isOpen && open && error)
        *error = reason;
    return isOpen;
}

bool ScaleLink::applySerialPortSettings(const SerialPortSettings& settings, QString* error)
{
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

ScaleWorker::ScaleWorker(ScaleLink& link, const ScaleSettings& settings, int answerWait)
    : m_link(link), m_settings(settings), m_answerWait(answerWait)
{
}

ScaleWorker::~ScaleWorker() = default;

bool ScaleWorker::openPort(QString* error)
{
    if (!m_port)
        m_port = new QSerialPort(this);
    if (m_port->isOpen()) {
        m_link.m_portOpen = true;
        return true;
    }
    applySerialSettings(*m_port, m_settings.serial);
    const bool opened = m_port->open(QIODevice::ReadWrite);
    if (!opened) {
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
    if (m_port)
        m_port->close();
    m_link.m_portOpen = false;
}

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
    m_answerTimer->start();
}

void ScaleWorker::readAnswer()
{
    if (m_stopping)
        return;
    if (m_port && m_port->isOpen())
        hand(cleanSerialAnswer(m_port->readAll()));
    m_pollTimer->start();
}

void ScaleWorker::connectSocket()
{
    if (m_socket || m_stopping)
        return;
    m_socket = new QTcpSocket(this);
    m_quietTimer = new QTimer(this);
    m_quietTimer->setSingleShot(true);
    m_quietTimer->setInterval(kQuietFlushMs);
    connect(m_quietTimer, &QTimer::timeout, this, &ScaleWorker::flushPending);
    connect(m_socket, &QTcpSocket::readyRead, this, &ScaleWorker::socketReadable);
    connect(m_socket, &QTcpSocket::connected, this, [this] { emit m_link.socketStateChanged(true, {}); });
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (!m_stopping)
            emit m_link.socketStateChanged(false,
                                           QStringLiteral("Erreur connexion avec serveur pont bascule : %1")
                                               .arg(m_socket->errorString()));
    });
    m_socket->connectToHost(m_settings.host, quint16(m_settings.tcpPort));
}

void ScaleWorker::socketReadable()
{
    m_pending += m_socket->readAll();
    // A reading ends at a line end; a reading split over several pieces is shown once whole.
    qsizetype start = 0;
    for (qsizetype i = 0; i < m_pending.size(); ++i) {
        const char c = m_pending.at(i);
        if (c != '\r' && c != '\n')
            continue;
        if (i > start)
            hand(QString::fromLatin1(m_pending.mid(start, i - start)));
        start = i + 1;
    }
    m_pending.remove(0, start);
    if (m_pending.isEmpty())
        m_quietTimer->stop();
    else
        m_quietTimer->start();
}

void ScaleWorker::flushPending()
{
    if (m_pending.isEmpty() || m_stopping)
        return;
    hand(QString::fromLatin1(m_pending));
    m_pending.clear();
}

void ScaleWorker::hand(const QString& text)
{
    const quint64 sequence = ++m_link.m_sequence;
    emit m_link.reading(text, sequence);
}

void ScaleWorker::shutDown()
{
    m_stopping = true;
    delete m_pollTimer;
    m_pollTimer = nullptr;
    delete m_answerTimer;
    m_answerTimer = nullptr;
    delete m_quietTimer;
    m_quietTimer = nullptr;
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
