#pragma once
// The scale's setup dialog "Setup": the link to the scale, either a serial port with its five line
// settings or a scale server on the network (its address and port), saved into "Comport.ini" when
// confirmed.
#include "weighbridge/scale_settings.h"

#include <QDialog>
#include <functional>
#include <optional>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace vorta::weighbridge::ui {

class TComSetupVrk : public QDialog
{
    Q_OBJECT
public:
    explicit TComSetupVrk(QWidget* parent = nullptr);

    // The pickers filled from `settings`; a port name not among the devices found is offered too.
    void setSettings(const SerialPortSettings& settings);
    SerialPortSettings settings() const;
    // The link as a whole: the mode, the server and the serial port.
    void setConnection(const ScaleSettings& settings);
    ScaleSettings connection() const;

    QComboBox* Liaison = nullptr; // "Port série" or "Serveur TCP"
    QComboBox* Combo1 = nullptr;  // port (a device path may be typed)
    QComboBox* Combo2 = nullptr;  // speed
    QComboBox* Combo3 = nullptr;  // data bits
    QComboBox* Combo4 = nullptr;  // stop bits
    QComboBox* Combo5 = nullptr;  // parity
    QComboBox* Combo6 = nullptr;  // flow control
    QLineEdit* Host = nullptr;    // the scale server's address
    QSpinBox* TcpPort = nullptr;  // its port
    QPushButton* OK = nullptr;

private:
    void modeChanged();

    QGroupBox* m_serial = nullptr;
    QGroupBox* m_server = nullptr;
};

// The device paths offered in the port list: the serial ports the system reports, then the usual
// /dev/ttyS0 and /dev/ttyUSB0 when absent.
QStringList serialPortChoices();

using DialogRunner = std::function<int(QDialog&)>;
// EditComPort: loads the link of `iniPath`, shows the dialog through `run` (exec() when empty) and,
// on OK, saves it there (saveScaleConnection) and returns every setting of the file as it now reads;
// empty on Cancel, nothing written. A file that cannot be written is thrown as a runtime_error with
// its French reason.
std::optional<ScaleSettings> EditComPort(const QString& iniPath, const DialogRunner& run,
                                         QWidget* parent = nullptr);

} // namespace vorta::weighbridge::ui
