#pragma once
// The weighbridge scale's settings, "Comport.ini" beside the program (section "COM Port"). The file is
// optional and every key has a default; only the six serial-port keys are ever written back, the
// others are edited by hand.
#include <QString>
#include <QtSerialPort/QSerialPort>

namespace vorta::weighbridge {

// The serial port's six settings as the file stores them: positions in the lists of the setup dialog.
struct SerialPortSettings
{
    QString port = QStringLiteral("COM1"); // as written in the file: "COM1" or a device path
    int baudRateIndex = 7;                 // 9600
    int dataBitsIndex = 3;                 // eight
    int parityIndex = 0;                   // none
    int stopBitsIndex = 0;                 // one
    int flowControlIndex = 2;              // none

    bool operator==(const SerialPortSettings&) const = default;
};

struct ScaleSettings
{
    SerialPortSettings serial;
    int interval = 1000;                      // milliseconds between two requests
    QString charToSend = QStringLiteral("$"); // written to the scale before each read
    bool tcp = false;                         // TCP scale server instead of the serial port
    QString host = QStringLiteral("127.0.0.1");
    int tcpPort = 5000;
    int unite = 1000; // scale weight / unite = document quantity; never 0 or negative
    int copies = 1;   // printed copies of a ticket (ticket register)
    bool printAfterSave = true;
};

// The path of "Comport.ini" in the program's folder.
QString comportIniPath(const QString& programFolder);

// Reads every key; a missing file or key gives its default. A `Port` that is not an integer gives
// 5000 as the TCP port; an `Unite` of 0 or less gives 1000 (a divisor of 0 would turn every load into
// an infinite quantity), an `Interval` below 1 gives 1000.
ScaleSettings loadScaleSettings(const QString& iniPath);
SerialPortSettings loadSerialPortSettings(const QString& iniPath);
// Writes `Port`, `BaudRate`, `DataBits`, `Parity`, `FlowControl`, `StopBits` in that order and nothing
// else. False with a French reason when the file cannot be written.
bool saveSerialPortSettings(const QString& iniPath, const SerialPortSettings& settings,
                            QString* error = nullptr);

// The setup dialog's choice of link. Serial: the six port keys as saveSerialPortSettings writes them,
// and `TCP` set to 0 when the file had it (a file that never named the mode is left without it).
// Scale server: `TCP`=1, `Host` and the server's port in `Port`; the serial keys are left as they were
// but for `Port`, which the two modes share. False with a French reason when the file cannot be written.
bool saveScaleConnection(const QString& iniPath, const ScaleSettings& settings, QString* error = nullptr);

// The lists of the setup dialog, in the order of the stored positions.
QStringList baudRateChoices();    // "Custom", "110", ... "256000"
QStringList dataBitsChoices();    // "5" .. "8"
QStringList parityChoices();      // "None", "Odd", "Even", "Mark", "Space"
QStringList stopBitsChoices();    // "1", "1.5", "2"
QStringList flowControlChoices(); // "Hardware", "Software", "None", "Custom"

// The device a port name opens: a Windows name "COMn" kept in an older file becomes "/dev/ttyS(n-1)";
// anything else (a device path the user chose, "/dev/ttyUSB0", a pseudo-terminal) is used as written.
QString serialDevicePath(const QString& portName);

// Applies the stored positions to a port (not opened). Positions outside the lists keep the port's
// default for that setting; "Custom" speed keeps 9600.
void applySerialSettings(QSerialPort& port, const SerialPortSettings& settings);

} // namespace vorta::weighbridge
