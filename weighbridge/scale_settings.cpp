/*
 * Loads the scale's settings from an ini file, writes part of them back and applies the serial
 * ones to a QSerialPort. Speed, data bits, parity, stop bits and flow control travel as list
 * positions: loading passes them on unchecked, the choice lists give them their text, and
 * applySerialSettings turns them into port values, replacing any that are out of range. The save
 * functions collect their changes in an IniFile and end in saved(), which stores it.
 */
#include "weighbridge/scale_settings.h"

#include "core/settings/ini_file.h"

#include <QDir>
#include <QRegularExpression>

namespace vorta::weighbridge {

namespace {

const QString kComSection = QStringLiteral("COM Port");

} // namespace

QString comportIniPath(const QString& programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("Comport.ini"));
}

SerialPortSettings loadSerialPortSettings(const QString& iniPath)
{
    const IniFile ini(iniPath);
    // The struct's own defaults serve as fallbacks, so a missing key leaves its member as it was.
    SerialPortSettings s;
    s.port = ini.readString(kComSection, QStringLiteral("Port"), s.port);
    s.baudRateIndex = ini.readInteger(kComSection, QStringLiteral("BaudRate"), s.baudRateIndex);
    s.dataBitsIndex = ini.readInteger(kComSection, QStringLiteral("DataBits"), s.dataBitsIndex);
    s.parityIndex = ini.readInteger(kComSection, QStringLiteral("Parity"), s.parityIndex);
    s.stopBitsIndex = ini.readInteger(kComSection, QStringLiteral("StopBits"), s.stopBitsIndex);
    s.flowControlIndex = ini.readInteger(kComSection, QStringLiteral("FlowControl"), s.flowControlIndex);
    return s;
}

ScaleSettings loadScaleSettings(const QString& iniPath)
{
    const IniFile ini(iniPath);
    ScaleSettings s;
    s.serial = loadSerialPortSettings(iniPath);
    s.interval = ini.readInteger(kComSection, QStringLiteral("Interval"), s.interval);
    if (s.interval < 1)
        s.interval = 1000;
    s.charToSend = ini.readString(kComSection, QStringLiteral("ChartoSend"), s.charToSend);
    // Any number but 0 chooses the server, while `Imprimer` below must be exactly 1: a 2 turns TCP
    // on but printing off.
    s.tcp = ini.readInteger(kComSection, QStringLiteral("TCP"), 0) != 0;
    s.host = ini.readString(kComSection, QStringLiteral("Host"), s.host);
    // The same key was already read as text into serial.port. "COM3" gives that name and TCP port
    // 5000; "4001" gives TCP port 4001 and also "4001" as the serial name.
    s.tcpPort = ini.readInteger(kComSection, QStringLiteral("Port"), 5000);
    if (s.tcpPort <= 0 || s.tcpPort > 65535)
        s.tcpPort = 5000;
    s.unite = ini.readInteger(kComSection, QStringLiteral("Unite"), s.unite);
    // weightToQuantity falls back on 1000 for such a divisor too, so the two places must change
    // together.
    if (s.unite <= 0)
        s.unite = 1000;
    s.copies = ini.readInteger(kComSection, QStringLiteral("Copie"), s.copies);
    if (s.copies < 1)
        s.copies = 1;
    s.printAfterSave = ini.readInteger(kComSection, QStringLiteral("Imprimer"), 1) == 1;
    return s;
}

namespace {

bool saved(IniFile& ini, const QString& iniPath, QString* error)
{
    if (ini.save())
        return true;
    // The reason is passed on only if the caller gave somewhere to put it; otherwise the false
    // result is all it learns.
    if (error)
        *error = QStringLiteral("Impossible d'enregistrer les paramètres de la balance dans %1 : %2")
                     .arg(QDir::toNativeSeparators(iniPath), ini.errorString());
    return false;
}

void writeSerialPort(IniFile& ini, const SerialPortSettings& settings)
{
    ini.writeString(kComSection, QStringLiteral("Port"), settings.port);
    ini.writeInteger(kComSection, QStringLiteral("BaudRate"), settings.baudRateIndex);
    ini.writeInteger(kComSection, QStringLiteral("DataBits"), settings.dataBitsIndex);
    ini.writeInteger(kComSection, QStringLiteral("Parity"), settings.parityIndex);
    ini.writeInteger(kComSection, QStringLiteral("FlowControl"), settings.flowControlIndex);
    ini.writeInteger(kComSection, QStringLiteral("StopBits"), settings.stopBitsIndex);
}

} // namespace

bool saveScaleConnection(const QString& iniPath, const ScaleSettings& settings, QString* error)
{
    IniFile ini(iniPath);
    // Only the chosen mode's keys are written; the interval, the divisor and the copies in
    // `settings` are ignored. A server port of 5000 replaces a "COM3" in `Port`, so a return to
    // serial needs the device name given again in settings.serial.
    if (settings.tcp) {
        ini.writeInteger(kComSection, QStringLiteral("TCP"), 1);
        ini.writeString(kComSection, QStringLiteral("Host"), settings.host);
        ini.writeInteger(kComSection, QStringLiteral("Port"), settings.tcpPort);
    } else {
        writeSerialPort(ini, settings.serial);
        // A file without the key already loads as serial, so nothing needs adding; a 1 left in
        // place would keep the server mode.
        if (ini.hasKey(kComSection, QStringLiteral("TCP")))
            ini.writeInteger(kComSection, QStringLiteral("TCP"), 0);
    }
    return saved(ini, iniPath, error);
}

bool saveSerialPortSettings(const QString& iniPath, const SerialPortSettings& settings, QString* error)
{
    IniFile ini(iniPath);
    writeSerialPort(ini, settings);
    return saved(ini, iniPath, error);
}

QStringList baudRateChoices()
{
    // The file stores the position, so inserting or reordering entries changes what saved files
    // mean: 7 is "9600". applySerialSettings converts the text itself to a number, so the entries
    // after "Custom" must stay plain digits.
    return {QStringLiteral("Custom"), QStringLiteral("110"),    QStringLiteral("300"),
            QStringLiteral("600"),    QStringLiteral("1200"),   QStringLiteral("2400"),
            QStringLiteral("4800"),   QStringLiteral("9600"),   QStringLiteral("14400"),
            QStringLiteral("19200"),  QStringLiteral("38400"),  QStringLiteral("56000"),
            QStringLiteral("57600"),  QStringLiteral("115200"), QStringLiteral("128000"),
            QStringLiteral("256000")};
}

QStringList dataBitsChoices()
{
    // Matches the table in applySerialSettings position for position, as the parity, stop bit and
    // flow control lists match theirs; a change on one side needs the same on the other.
    return {QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")};
}

QStringList parityChoices()
{
    return {QStringLiteral("None"), QStringLiteral("Odd"), QStringLiteral("Even"), QStringLiteral("Mark"),
            QStringLiteral("Space")};
}

QStringList stopBitsChoices()
{
    return {QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")};
}

QStringList flowControlChoices()
{
    return {QStringLiteral("Hardware"), QStringLiteral("Software"), QStringLiteral("None"),
            QStringLiteral("Custom")};
}

QString serialDevicePath(const QString& portName)
{
    // One to three digits without a leading zero: "com3" becomes "/dev/ttyS2", while "COM0" and
    // "COM01" do not match and come back as names. The limit also keeps toInt from overflowing.
    static const QRegularExpression windowsName(QStringLiteral("^COM([1-9][0-9]{0,2})$"),
                                                QRegularExpression::CaseInsensitiveOption);
    const QString name = portName.trimmed();
    const auto match = windowsName.match(name);
    if (match.hasMatch())
        return QStringLiteral("/dev/ttyS%1").arg(match.captured(1).toInt() - 1);
    return name;
}

void applySerialSettings(QSerialPort& port, const SerialPortSettings& settings)
{
    port.setPortName(serialDevicePath(settings.port));
    const QStringList speeds = baudRateChoices();
    // Position 0 is "Custom", whose text is no number, so it takes the 9600 branch together with
    // positions outside the list.
    if (settings.baudRateIndex > 0 && settings.baudRateIndex < speeds.size())
        port.setBaudRate(speeds.at(settings.baudRateIndex).toInt());
    else
        port.setBaudRate(QSerialPort::Baud9600);
    static const QSerialPort::DataBits bits[] = {QSerialPort::Data5, QSerialPort::Data6, QSerialPort::Data7,
                                                 QSerialPort::Data8};
    // The file may hold a negative or too large position, so the range is tested before the table
    // is read; the bound must equal the table's length.
    port.setDataBits(settings.dataBitsIndex >= 0 && settings.dataBitsIndex < 4 ? bits[settings.dataBitsIndex]
                                                                               : QSerialPort::Data8);
    static const QSerialPort::Parity parities[] = {QSerialPort::NoParity, QSerialPort::OddParity,
                                                   QSerialPort::EvenParity, QSerialPort::MarkParity,
                                                   QSerialPort::SpaceParity};
    port.setParity(settings.parityIndex >= 0 && settings.parityIndex < 5 ? parities[settings.parityIndex]
                                                                         : QSerialPort::NoParity);
    static const QSerialPort::StopBits stops[] = {QSerialPort::OneStop, QSerialPort::OneAndHalfStop,
                                                  QSerialPort::TwoStop};
    port.setStopBits(settings.stopBitsIndex >= 0 && settings.stopBitsIndex < 3 ? stops[settings.stopBitsIndex]
                                                                               : QSerialPort::OneStop);
    // The last two entries coincide: "Custom" works as "None".
    static const QSerialPort::FlowControl flows[] = {QSerialPort::HardwareControl,
                                                     QSerialPort::SoftwareControl, QSerialPort::NoFlowControl,
                                                     QSerialPort::NoFlowControl};
    port.setFlowControl(settings.flowControlIndex >= 0 && settings.flowControlIndex < 4
                            ? flows[settings.flowControlIndex]
                            : QSerialPort::NoFlowControl);
}

} // namespace vorta::weighbridge
