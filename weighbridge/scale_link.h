#pragma once
// The live link to the weighbridge scale. Everything that waits on the device (the request, the pause
// for the answer, the socket) runs on a thread of the link's own; each reading reaches the owner's
// thread through a queued signal, so a weighing screen never waits for the scale. The link stops
// (thread joined, port closed) in stop() and in its destructor, whichever comes first: a screen that
// owns it can be closed by any means without the polling outliving it.
#include "weighbridge/scale_reading.h"
#include "weighbridge/scale_settings.h"

#include <QObject>
#include <QString>
#include <QThread>
#include <atomic>
#include <memory>

class QSerialPort;
class QTcpSocket;
class QTimer;

namespace vorta::weighbridge {

namespace detail {
class ScaleWorker;
}

class ScaleLink : public QObject
{
    Q_OBJECT
public:
    // `answerWait` is the pause between the request and the read of the serial scale's answer.
    explicit ScaleLink(const ScaleSettings& settings, int answerWait = 100, QObject* parent = nullptr);
    ~ScaleLink() override;

    // TCP mode, before start(): how long the server may push no whole reading before the link says the
    // scale is not answering, and the pause before each new attempt to reach a server that went away
    // or was not there.
    void setTcpTimings(int silenceMs, int reconnectMs);

    bool isTcp() const { return m_settings.tcp; }
    const ScaleSettings& settings() const { return m_settings; }

    // Starts the thread. Serial mode: opens the port (true when it opened; the reason in `error`
    // otherwise) and polls every `Interval` ms, reading nothing while the port is closed. TCP mode:
    // connects to Host:Port (the answer comes later through socketStateChanged) and returns true; a
    // server that cannot be reached, goes away or falls silent is reported as a reading that is not
    // answering, and reached again every reconnect pause until the link stops.
    bool start(QString* error = nullptr);
    // Stops polling, closes the port or the socket and joins the thread. Safe to call twice.
    void stop();
    bool isRunning() const;

    // The connect button: opens or closes the serial port; true when the port is then open.
    bool setPortOpen(bool open, QString* error = nullptr);
    bool isPortOpen() const { return m_portOpen.load(); }
    // New settings from the setup dialog, applied to the port at once (reopened when it was open).
    bool applySerialPortSettings(const SerialPortSettings& settings, QString* error = nullptr);

    // Readings handed so far (numbered from 1 in reading()).
    quint64 readingsHanded() const { return m_sequence.load(); }

signals:
    // One reading: the cleaned serial answer, a whole reading a scale server pushed, or the scale not
    // answering (the serial port closed, the server gone or silent). Queued.
    void reading(const vorta::weighbridge::ScaleReading& reading, quint64 sequence);
    void socketStateChanged(bool connected, const QString& error);

private:
    friend class detail::ScaleWorker;

    ScaleSettings m_settings;
    int m_answerWait;
    int m_silenceMs = 5000;
    int m_reconnectMs = 2000;
    QThread m_thread;
    detail::ScaleWorker* m_worker = nullptr; // lives in m_thread, deleted when it finishes
    std::atomic<bool> m_portOpen{false};
    std::atomic<quint64> m_sequence{0};
};

namespace detail {

// The part of the link that lives on its thread.
class ScaleWorker : public QObject
{
    Q_OBJECT
public:
    ScaleWorker(ScaleLink& link, const ScaleSettings& settings, int answerWait, int silenceMs,
                int reconnectMs);
    ~ScaleWorker() override;

public slots:
    bool openPort(QString* error);
    void closePort();
    bool reconfigure(const vorta::weighbridge::SerialPortSettings& settings, QString* error);
    void startPolling();
    void connectSocket();
    void shutDown();

private:
    void pollOnce();
    void readAnswer();
    void reachServer();
    void socketReadable();
    // The server went away, refused or fell silent: said once, then tried again after a pause.
    void serverLost(const QString& error);
    void hand(const ScaleReading& reading);

    ScaleLink& m_link;
    ScaleSettings m_settings;
    int m_answerWait;
    int m_silenceMs;
    int m_reconnectMs;
    QSerialPort* m_port = nullptr;
    QTcpSocket* m_socket = nullptr;
    QTimer* m_pollTimer = nullptr;
    QTimer* m_answerTimer = nullptr;
    QTimer* m_silenceTimer = nullptr;
    QTimer* m_reconnectTimer = nullptr;
    PushedReadings m_pushed;
    bool m_stopping = false;
};

} // namespace detail

} // namespace vorta::weighbridge
