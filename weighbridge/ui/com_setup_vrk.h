#pragma once
// The scale's serial-port setup dialog "Setup": the port and its five line settings, saved into
// "Comport.ini" when confirmed.
#include "weighbridge/scale_settings.h"

#include <QDialog>
#include <functional>

class QComboBox;

namespace vorta::weighbridge::ui {

class TComSetupVrk : public QDialog
{
    Q_OBJECT
public:
    explicit TComSetupVrk(QWidget* parent = nullptr);

    // The pickers filled from `settings`; a port name not among the devices found is offered too.
    void setSettings(const SerialPortSettings& settings);
    SerialPortSettings settings() const;

    QComboBox* Combo1 = nullptr; // port (a device path may be typed)
    QComboBox* Combo2 = nullptr; // speed
    QComboBox* Combo3 = nullptr; // data bits
    QComboBox* Combo4 = nullptr; // stop bits
    QComboBox* Combo5 = nullptr; // parity
    QComboBox* Combo6 = nullptr; // flow control
};

// The device paths offered in the port list: the serial ports the system reports, then the usual
// /dev/ttyS0 and /dev/ttyUSB0 when absent.
QStringList serialPortChoices();

using DialogRunner = std::function<int(QDialog&)>;
// EditComPort: loads the port settings of `iniPath`, shows the dialog through `run` (exec() when
// empty) and, on OK, saves them there and returns them; empty on Cancel, nothing written. A file
// that cannot be written is thrown as a runtime_error with its French reason.
std::optional<SerialPortSettings> EditComPort(const QString& iniPath, const DialogRunner& run,
                                              QWidget* parent = nullptr);

} // namespace vorta::weighbridge::ui
