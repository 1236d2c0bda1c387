#include "weighbridge/ui/com_setup_vrk.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QVBoxLayout>
#include <stdexcept>

namespace vorta::weighbridge::ui {

QStringList serialPortChoices()
{
    QStringList ports;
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
    auto* group = new QGroupBox(QStringLiteral(" Settings "), this);
    auto* form = new QFormLayout(group);
    auto combo = [&](const QString& label, const QStringList& items, const char* name) {
        auto* box = new QComboBox(group);
        box->setObjectName(QLatin1String(name));
        box->addItems(items);
        form->addRow(new QLabel(label, group), box);
        return box;
    };
    Combo1 = combo(QStringLiteral("Port"), serialPortChoices(), "Combo1");
    Combo1->setEditable(true);
    Combo2 = combo(QStringLiteral("Baud rate"), baudRateChoices(), "Combo2");
    Combo3 = combo(QStringLiteral("Data bits"), dataBitsChoices(), "Combo3");
    Combo4 = combo(QStringLiteral("Stop bits"), stopBitsChoices(), "Combo4");
    Combo5 = combo(QStringLiteral("Parity"), parityChoices(), "Combo5");
    Combo6 = combo(QStringLiteral("Flow control"), flowControlChoices(), "Combo6");

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TComSetupVrk::setSettings(const SerialPortSettings& s)
{
    if (Combo1->findText(s.port) < 0)
        Combo1->insertItem(0, s.port);
    Combo1->setCurrentText(s.port);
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
    s.port = Combo1->currentText().trimmed();
    s.baudRateIndex = Combo2->currentIndex();
    s.dataBitsIndex = Combo3->currentIndex();
    s.stopBitsIndex = Combo4->currentIndex();
    s.parityIndex = Combo5->currentIndex();
    s.flowControlIndex = Combo6->currentIndex();
    return s;
}

std::optional<SerialPortSettings> EditComPort(const QString& iniPath, const DialogRunner& run,
                                              QWidget* parent)
{
    TComSetupVrk dialog(parent);
    dialog.setSettings(loadSerialPortSettings(iniPath));
    const int result = run ? run(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return std::nullopt;
    const SerialPortSettings chosen = dialog.settings();
    QString error;
    if (!saveSerialPortSettings(iniPath, chosen, &error))
        throw std::runtime_error(error.toStdString());
    return chosen;
}

} // namespace vorta::weighbridge::ui
