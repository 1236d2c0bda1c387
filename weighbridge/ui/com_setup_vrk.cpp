/*
 * Builds the dialog that chooses between a serial port and a TCP scale server, and moves the
 * settings between its widgets and the ini file. EditComPort runs the whole path: it loads the
 * file, fills the widgets with setConnection, shows the dialog, reads it back with connection and
 * saves. The line settings travel as positions in the lists offered by the pickers, not as their
 * texts, so the order of those lists gives the saved numbers their meaning. The chosen mode
 * decides which group is enabled and when OK can be pressed.
 */
#include "weighbridge/ui/com_setup_vrk.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QSpinBox>
#include <QVBoxLayout>
#include <stdexcept>

namespace vorta::weighbridge::ui {

namespace {

// The values are the positions of the entries in Liaison, so they must keep the order in which the
// constructor adds them.
enum Mode {
    SerialMode = 0,
    ServerMode = 1,
};

} // namespace

QStringList serialPortChoices()
{
    QStringList ports;
    // The full device path is taken so that the comparison below works. If the system reports only
    // /dev/ttyUSB0, the result is /dev/ttyUSB0, then /dev/ttyS0.
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        ports << info.systemLocation();
    for (const QString& usual : {QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0")})
        if (!ports.contains(usual))
            ports << usual;
    return ports;
}

TComSetupVrk::TComSetupVrk(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TComSetupVrk"));
    setWindowTitle(QStringLiteral("Setup"));

    auto* mode = new QFormLayout;
    Liaison = new QComboBox(this);
    Liaison->setObjectName(QStringLiteral("Liaison"));
    Liaison->addItems({QString::fromUtf8("Port série"), QStringLiteral("Serveur TCP")});
    mode->addRow(new QLabel(QStringLiteral("Liaison"), this), Liaison);

    m_serial = new QGroupBox(QStringLiteral(" Settings "), this);
    auto* form = new QFormLayout(m_serial);
    auto combo = [&](const QString& label, const QStringList& items, const char* name) {
        auto* box = new QComboBox(m_serial);
        box->setObjectName(QLatin1String(name));
        box->addItems(items);
        form->addRow(new QLabel(label, m_serial), box);
        return box;
    };
    Combo1 = combo(QStringLiteral("Port"), serialPortChoices(), "Combo1");
    Combo1->setEditable(true);
    Combo2 = combo(QStringLiteral("Baud rate"), baudRateChoices(), "Combo2");
    Combo3 = combo(QStringLiteral("Data bits"), dataBitsChoices(), "Combo3");
    Combo4 = combo(QStringLiteral("Stop bits"), stopBitsChoices(), "Combo4");
    Combo5 = combo(QStringLiteral("Parity"), parityChoices(), "Combo5");
    Combo6 = combo(QStringLiteral("Flow control"), flowControlChoices(), "Combo6");

    m_server = new QGroupBox(QStringLiteral(" Serveur pont bascule "), this);
    auto* server = new QFormLayout(m_server);
    Host = new QLineEdit(m_server);
    Host->setObjectName(QStringLiteral("Host"));
    server->addRow(new QLabel(QStringLiteral("Adresse du serveur"), m_server), Host);
    TcpPort = new QSpinBox(m_server);
    TcpPort->setObjectName(QStringLiteral("TcpPort"));
    // The range excludes port 0, and setValue clamps to it: a stored 0 would show as 1.
    TcpPort->setRange(1, 65535);
    server->addRow(new QLabel(QStringLiteral("Port TCP"), m_server), TcpPort);

    auto* buttons = new QDialogButtonBox(this);
    OK = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    OK->setObjectName(QStringLiteral("OK"));
    OK->setDefault(true);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(Liaison, &QComboBox::currentIndexChanged, this, &TComSetupVrk::modeChanged);
    connect(Host, &QLineEdit::textChanged, this, &TComSetupVrk::modeChanged);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(mode);
    layout->addWidget(m_serial);
    layout->addWidget(m_server);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Must come last, since it fills the pickers and runs modeChanged, which uses both groups,
    // Host and OK.
    setConnection(ScaleSettings{});
}

// Runs on a change of mode and on each edit of Host, so OK follows the address as it is typed. An
// address of spaces alone counts as empty.
void TComSetupVrk::modeChanged()
{
    const bool server = Liaison->currentIndex() == ServerMode;
    m_serial->setEnabled(!server);
    m_server->setEnabled(server);
    // A server with no address cannot be reached: nothing to save.
    OK->setEnabled(!server || !Host->text().trimmed().isEmpty());
}

void TComSetupVrk::setSettings(const SerialPortSettings& s)
{
    // An unlisted port, such as an unplugged adapter, goes to the top of the list so that it can
    // still be picked after another one is tried.
    if (Combo1->findText(s.port) < 0)
        Combo1->insertItem(0, s.port);
    Combo1->setCurrentText(s.port);
    // An index outside the list falls back to the first entry: with four entries, 3 is kept, while
    // 4 and -1 both give 0.
    auto pick = [](QComboBox* box, int index) {
        box->setCurrentIndex(index >= 0 && index < box->count() ? index : 0);
    };
    pick(Combo2, s.baudRateIndex);
    pick(Combo3, s.dataBitsIndex);
    pick(Combo4, s.stopBitsIndex);
    pick(Combo5, s.parityIndex);
    pick(Combo6, s.flowControlIndex);
}

SerialPortSettings TComSetupVrk::settings() const
{
    SerialPortSettings s;
    // The text is read rather than the index because the box is editable and a typed path need not
    // be in the list.
    s.port = Combo1->currentText().trimmed();
    s.baudRateIndex = Combo2->currentIndex();
    s.dataBitsIndex = Combo3->currentIndex();
    s.stopBitsIndex = Combo4->currentIndex();
    s.parityIndex = Combo5->currentIndex();
    s.flowControlIndex = Combo6->currentIndex();
    return s;
}

void TComSetupVrk::setConnection(const ScaleSettings& s)
{
    SerialPortSettings serial = s.serial;
    // In server mode `Port` holds the server's port, no device: the list offers its first one.
    if (s.tcp)
        serial.port = Combo1->itemText(0);
    setSettings(serial);
    Host->setText(s.host);
    TcpPort->setValue(s.tcpPort);
    Liaison->setCurrentIndex(s.tcp ? ServerMode : SerialMode);
    // Called directly because Qt signals only real changes: when the mode and host equal what is
    // already shown, neither connection fires and the groups and OK would not be set.
    modeChanged();
}

ScaleSettings TComSetupVrk::connection() const
{
    ScaleSettings s;
    s.tcp = Liaison->currentIndex() == ServerMode;
    // Read in server mode too: the disabled pickers keep their selections, so the line settings
    // are still passed on.
    s.serial = settings();
    s.host = Host->text().trimmed();
    s.tcpPort = TcpPort->value();
    return s;
}

std::optional<ScaleSettings> EditComPort(const QString& iniPath, const DialogRunner& run, QWidget* parent)
{
    TComSetupVrk dialog(parent);
    dialog.setConnection(loadScaleSettings(iniPath));
    const int result = run ? run(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return std::nullopt;
    QString error;
    if (!saveScaleConnection(iniPath, dialog.connection(), &error))
        throw std::runtime_error(error.toStdString());
    // The file is read again because connection() fills in only the mode, the serial settings, the
    // host and the TCP port.
    return loadScaleSettings(iniPath);
}

} // namespace vorta::weighbridge::ui
