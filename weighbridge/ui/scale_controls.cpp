/*
 * Keeps a screen's scale link running and mirrors it on the indicator and the connect button.
 * start loads the settings and opens the link through startLink, turning to configure if that
 * fails. Readings then arrive in show, which stores and displays them. configure either applies
 * new serial settings to the existing link or replaces the link, so start must have run before it.
 */
#include "weighbridge/ui/scale_controls.h"

#include "core/common/user_interaction.h"
#include "weighbridge/ui/weighbridge_boxes.h"

#include <QLabel>
#include <QPushButton>
#include <exception>

namespace vorta::weighbridge::ui {

ScaleControls::ScaleControls(const WeighbridgeScreenContext& context, QLabel* indicator,
                             QPushButton* connectButton, QPushButton* configureButton, DialogRunner run,
                             QWidget* screen)
    : QObject(screen), m_ctx(context), m_indicator(indicator), m_connect(connectButton),
      m_configure(configureButton), m_run(std::move(run)), m_screen(screen)
{
}

ScaleControls::~ScaleControls()
{
    stop();
}

void ScaleControls::start()
{
    m_settings = loadScaleSettings(m_ctx.comportIniPath());
    QString error;
    if (startLink(&error))
        return;
    m_ctx.ui->warn(error);
    configure();
}

// The link object is kept even when starting fails, so toggleConnection can try the port again.
bool ScaleControls::startLink(QString* error)
{
    // The old link is stopped first because the new one is constructed before the assignment
    // destroys it.
    stop();
    m_link = std::make_unique<ScaleLink>(m_settings, m_ctx.answerWait);
    if (m_ctx.tcpTimings)
        m_link->setTcpTimings(m_ctx.tcpTimings->first, m_ctx.tcpTimings->second);
    // Queued, so show runs later from the event loop and a reading may still be pending when its
    // link is replaced.
    connect(m_link.get(), &ScaleLink::reading, this, &ScaleControls::show, Qt::QueuedConnection);
    // The server is reached by the link alone: nothing to connect by hand. The setup stays offered,
    // as the server's address and port are chosen there too.
    m_connect->setVisible(!m_settings.tcp);
    const bool started = m_link->start(error);
    if (!m_settings.tcp)
        m_connect->setText(started ? QStringLiteral("Déconnecter") : QStringLiteral("Connecter"));
    return started;
}

void ScaleControls::stop()
{
    if (m_link)
        m_link->stop();
}

void ScaleControls::show(const ScaleReading& reading)
{
    // A reading still on its way from a link that has been replaced is no reading of this scale.
    if (sender() != m_link.get())
        return;
    m_reading = reading;
    showOnIndicator(m_indicator, reading);
}

void ScaleControls::toggleConnection()
{
    if (!m_link)
        return;
    QString error;
    // The label follows the state returned, not the one requested. A normal close also returns
    // false, so only an error text brings a warning.
    const bool open = m_link->setPortOpen(!m_link->isPortOpen(), &error);
    m_connect->setText(open ? QStringLiteral("Déconnecter") : QStringLiteral("Connecter"));
    if (!open && !error.isEmpty())
        m_ctx.ui->warn(error);
}

void ScaleControls::configure()
{
    try {
        const std::optional<ScaleSettings> chosen = EditComPort(m_ctx.comportIniPath(), m_run, m_screen);
        if (!chosen)
            return;
        // Compared before m_settings is overwritten, or a switch from server to serial would go
        // unnoticed.
        const bool modeChanged = chosen->tcp != m_settings.tcp;
        m_settings = *chosen;
        QString error;
        if (m_settings.tcp || modeChanged) {
            // Clears the last reading so that a weight from the old link is not taken for one from
            // the new.
            m_reading = ScaleReading::notAnswering();
            showOnIndicator(m_indicator, m_reading);
            startLink(&error);
        } else {
            m_link->applySerialPortSettings(m_settings.serial, &error);
            m_connect->setText(m_link->isPortOpen() ? QStringLiteral("Déconnecter")
                                                    : QStringLiteral("Connecter"));
        }
        if (!error.isEmpty())
            m_ctx.ui->warn(error);
    } catch (const std::exception& e) {
        // EditComPort throws its message as UTF-8, so it is decoded the same way to keep the
        // accents.
        m_ctx.ui->warn(QString::fromUtf8(e.what()));
    }
}

} // namespace vorta::weighbridge::ui
