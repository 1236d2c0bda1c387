#pragma once
// What both weighing screens do with their scale: the link started from "Comport.ini", its reading
// kept as the weight the weighing buttons take and shown on the indicator, the connect button shown
// for the serial mode only, and the setup dialog's choice applied at once (a new server, or a change
// of mode, starts the link again).
#include "weighbridge/scale_link.h"
#include "weighbridge/ui/com_setup_vrk.h"
#include "weighbridge/ui/weighbridge_screens.h"

#include <QObject>
#include <memory>

class QLabel;
class QPushButton;

namespace vorta {
class UserInteraction;
}

namespace vorta::weighbridge::ui {

class ScaleControls : public QObject
{
    Q_OBJECT
public:
    ScaleControls(const WeighbridgeScreenContext& context, QLabel* indicator, QPushButton* connectButton,
                  QPushButton* configureButton, DialogRunner run, QWidget* screen);
    ~ScaleControls() override;

    // Reads the settings and starts the link; a serial port that will not open is said and the setup
    // dialog shown.
    void start();
    // Stops the link (thread joined, port or socket closed). Safe to call twice.
    void stop();
    // The connect button: opens or closes the serial port.
    void toggleConnection();
    // The configure button: the setup dialog, its choice applied.
    void configure();

    ScaleLink* link() const { return m_link.get(); }
    const ScaleSettings& settings() const { return m_settings; }
    // The last reading: until the scale says anything, the scale is not answering.
    const ScaleReading& reading() const { return m_reading; }

private:
    bool startLink(QString* error);
    void show(const ScaleReading& reading);

    WeighbridgeScreenContext m_ctx;
    QLabel* m_indicator;
    QPushButton* m_connect;
    QPushButton* m_configure;
    DialogRunner m_run;
    QWidget* m_screen;
    ScaleSettings m_settings;
    std::unique_ptr<ScaleLink> m_link;
    ScaleReading m_reading;
};

} // namespace vorta::weighbridge::ui
