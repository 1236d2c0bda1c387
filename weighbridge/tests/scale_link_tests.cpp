// The scale link against fake scales: the answers' clean-up, the settings file, a serial scale on a
// pseudo-terminal and a scale server on loopback.
#include "fake_scales.h"
#include "weighbridge/scale_link.h"
#include "weighbridge/scale_reading.h"
#include "weighbridge/scale_settings.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vorta;
using namespace vorta::weighbridge;
using namespace vorta::weighbridge::testing;
using namespace std::chrono_literals;

namespace {

TEST(ScaleAnswer, CleanedAsTheScreensShowIt)
{
    struct Case
    {
        const char* answer;
        const char* shown;
    } cases[] = {
        {"S 12480\r\n", "12480"},        // status character, blank, digits
        {"\x02S 12480\x03", "12480"},    // framed by control characters
        {"- 012340 kg\r", "012340 kg"},  // the letters after the number stay
        {"S-20\r\n", "-20"},             // a negative weight keeps its sign
        {"  S 38500  ", "38500"},        // blanks around
        {"S", ""},                       // one character
        {"\r\n", ""},                    // nothing but a line end
        {"", ""},                        // no answer
        {"\x06\x02+  1500 \x03", "1500"} // control characters at both ends
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(cleanSerialAnswer(QByteArray(c.answer)), QString::fromLatin1(c.shown));
    }
}

TEST(ScaleAnswer, WeightsReadFromTheReading)
{
    struct Case
    {
        const char* reading;
        std::optional<qint64> whole;
        std::optional<Money> decimal;
    } cases[] = {
        {"12480", 12480, Money::fromInt(12480)},   {"-20", -20, Money::fromInt(-20)},
        {"+1500", 1500, Money::fromInt(1500)},     {"1.5", std::nullopt, Money::fromUnits(15000)},
        {"012340 kg", std::nullopt, std::nullopt}, {"", std::nullopt, std::nullopt},
        {"12 480", std::nullopt, std::nullopt},    {"1,5", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reading);
        EXPECT_EQ(wholeWeight(QString::fromLatin1(c.reading)), c.whole);
        EXPECT_EQ(decimalWeight(QString::fromLatin1(c.reading)), c.decimal);
    }
}

TEST(ScaleAnswer, QuantityIsTheNetOverTheDivisor)
{
    EXPECT_EQ(weightToQuantity(Money::fromInt(24000), 1000), Money::fromInt(24));
    EXPECT_EQ(weightToQuantity(Money::fromInt(24500), 1000), Money::fromUnits(245000));
    EXPECT_EQ(weightToQuantity(Money::fromInt(24000), 1), Money::fromInt(24000));
    // A divisor of 0 would give no quantity at all; the default stands in.
    EXPECT_EQ(weightToQuantity(Money::fromInt(24000), 0), Money::fromInt(24));
}

class ScaleSettingsFile : public ::testing::Test
{
protected:
    QString write(const QByteArray& content)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    QTemporaryDir dir;
    QString path = comportIniPath(dir.path());
};

TEST_F(ScaleSettingsFile, MissingFileGivesTheDefaults)
{
    const ScaleSettings s = loadScaleSettings(path);
    EXPECT_EQ(s.serial, SerialPortSettings{});
    EXPECT_EQ(s.serial.port, "COM1");
    EXPECT_EQ(baudRateChoices().at(s.serial.baudRateIndex), "9600");
    EXPECT_EQ(dataBitsChoices().at(s.serial.dataBitsIndex), "8");
    EXPECT_EQ(parityChoices().at(s.serial.parityIndex), "None");
    EXPECT_EQ(stopBitsChoices().at(s.serial.stopBitsIndex), "1");
    EXPECT_EQ(flowControlChoices().at(s.serial.flowControlIndex), "None");
    EXPECT_EQ(s.charToSend, "$");
    EXPECT_EQ(s.interval, 1000);
    EXPECT_EQ(s.unite, 1000);
    EXPECT_FALSE(s.tcp);
    EXPECT_EQ(s.host, "127.0.0.1");
    EXPECT_EQ(s.tcpPort, 5000);
    EXPECT_EQ(s.copies, 1);
    EXPECT_TRUE(s.printAfterSave);
}

TEST_F(ScaleSettingsFile, KeysReadAsWritten)
{
    struct Case
    {
        const char* content;
        std::function<void(const ScaleSettings&)> check;
    } cases[] = {
        {"[COM Port]\nTCP=1\nPort=COM1\n",
         [](const ScaleSettings& s) {
             EXPECT_TRUE(s.tcp);
             EXPECT_EQ(s.tcpPort, 5000);
         }},
        {"[com port]\ntcp=1\nport=6001\nhost=10.0.0.9\n",
         [](const ScaleSettings& s) {
             EXPECT_EQ(s.tcpPort, 6001);
             EXPECT_EQ(s.host, "10.0.0.9");
         }},
        {"[COM Port]\nUnite=0\nInterval=250\nChartoSend=P\n",
         [](const ScaleSettings& s) {
             EXPECT_EQ(s.unite, 1000);
             EXPECT_EQ(s.interval, 250);
             EXPECT_EQ(s.charToSend, "P");
         }},
        {"[COM Port]\nUnite=-5\nCopie=3\nImprimer=0\nPort=/dev/ttyUSB0\n",
         [](const ScaleSettings& s) {
             EXPECT_EQ(s.unite, 1000);
             EXPECT_EQ(s.copies, 3);
             EXPECT_FALSE(s.printAfterSave);
             EXPECT_EQ(s.serial.port, "/dev/ttyUSB0");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        c.check(loadScaleSettings(write(c.content)));
    }
}

TEST_F(ScaleSettingsFile, SavingWritesTheSixPortKeysInOrder)
{
    SerialPortSettings s;
    s.port = QStringLiteral("/dev/ttyUSB0");
    s.baudRateIndex = 9;
    ASSERT_TRUE(saveSerialPortSettings(path, s));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              "[COM Port]\nPort=/dev/ttyUSB0\nBaudRate=9\nDataBits=3\nParity=0\n"
              "FlowControl=2\nStopBits=0\n");
    EXPECT_EQ(loadSerialPortSettings(path), s);
}

TEST_F(ScaleSettingsFile, SavingKeepsTheKeysEditedByHand)
{
    write("[COM Port]\nInterval=500\nPort=COM1\nTCP=0\n");
    SerialPortSettings s;
    s.port = QStringLiteral("/dev/ttyS1");
    ASSERT_TRUE(saveSerialPortSettings(path, s));
    const ScaleSettings read = loadScaleSettings(path);
    EXPECT_EQ(read.interval, 500);
    EXPECT_EQ(read.serial.port, "/dev/ttyS1");
}

TEST(SerialDevice, WindowsNamesMapToDevicePaths)
{
    EXPECT_EQ(serialDevicePath("COM1"), "/dev/ttyS0");
    EXPECT_EQ(serialDevicePath("com3"), "/dev/ttyS2");
    EXPECT_EQ(serialDevicePath("/dev/ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(serialDevicePath(" /dev/pts/4 "), "/dev/pts/4");
    EXPECT_EQ(serialDevicePath("COM0"), "COM0");
}

// A link polling the pseudo-terminal fast, waiting long enough for the fake's answer.
ScaleSettings fastSerial(const QString& device)
{
    ScaleSettings s;
    s.serial.port = device;
    s.interval = 20;
    return s;
}

// The first `count` readings the link hands, in order.
QStringList collect(ScaleLink& link, int count)
{
    QSignalSpy spy(&link, &ScaleLink::reading);
    while (spy.count() < count)
        if (!spy.wait(10000))
            break;
    QStringList texts;
    for (int i = 0; i < spy.count() && i < count; ++i)
        texts << spy.at(i).at(0).toString();
    return texts;
}

TEST(SerialScaleLink, AnswersShownAsTheScaleGivesThem)
{
    struct Case
    {
        const char* name;
        ScaleBehaviour behaviour;
        QStringList shown;
    } cases[] = {
        {"stable", {[](int) { return QByteArray("\x02S 12480\r\n"); }, 0ms}, {"12480", "12480"}},
        {"unstable", {[](int) { return QByteArray("M 012340 kg\r\n"); }, 0ms}, {"012340 kg", "012340 kg"}},
        {"one character", {[](int) { return QByteArray("S"); }, 0ms}, {"", ""}},
        {"no answer", {{}, 0ms}, {"", ""}},
        {"slow", {[](int) { return QByteArray("S 38500\r\n"); }, 150ms}, {"38500", "38500"}},
        {"negative", {[](int) { return QByteArray("S-20\r\n"); }, 0ms}, {"-20", "-20"}},
        {"changing",
         {[](int n) { return QByteArray("S ") + QByteArray::number(n * 100) + "\r\n"; }, 0ms},
         {"100", "200", "300"}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        PseudoTerminalScale scale(c.behaviour);
        ScaleLink link(fastSerial(scale.devicePath()), 300);
        QString error;
        ASSERT_TRUE(link.start(&error)) << error.toStdString();
        EXPECT_TRUE(link.isPortOpen());
        EXPECT_EQ(collect(link, int(c.shown.size())), c.shown);
        link.stop();
        EXPECT_FALSE(link.isRunning());
        EXPECT_TRUE(scale.requests().startsWith("$"));
        EXPECT_EQ(scale.requests().count('$'), scale.requests().size()) << "nothing but requests was written";
    }
}

TEST(SerialScaleLink, AnAnswerAfterTheWaitIsNeverShownAsALaterOne)
{
    // The first request is answered long after the link stopped waiting; the later ones at once.
    PseudoTerminalScale scale(
        {[](int n) { return n == 1 ? QByteArray("S 99999\r\n") : QByteArray("S 100\r\n"); }, 0ms});
    ScaleSettings s = fastSerial(scale.devicePath());
    ScaleLink link(s, 300);
    ASSERT_TRUE(link.start());
    const QStringList shown = collect(link, 4);
    link.stop();
    ASSERT_EQ(shown.size(), 4);
    EXPECT_FALSE(shown.contains("99999") && shown.indexOf("99999") > 0);
    EXPECT_EQ(shown.last(), "100");
}

TEST(SerialScaleLink, PortThatWillNotOpenIsReportedThenConnectedLater)
{
    PseudoTerminalScale scale({[](int) { return QByteArray("S 14500\r\n"); }, 0ms});
    ScaleSettings s = fastSerial(QStringLiteral("/dev/no-such-scale"));
    ScaleLink link(s, 600);
    QString error;
    EXPECT_FALSE(link.start(&error));
    EXPECT_TRUE(error.startsWith("Impossible d'ouvrir le port de la balance /dev/no-such-scale"))
        << error.toStdString();
    EXPECT_TRUE(link.isRunning()) << "polling goes on, reading nothing";
    EXPECT_FALSE(link.isPortOpen());

    SerialPortSettings chosen = s.serial;
    chosen.port = scale.devicePath();
    ASSERT_TRUE(link.applySerialPortSettings(chosen));
    EXPECT_FALSE(link.isPortOpen()) << "new settings leave a closed port closed";
    ASSERT_TRUE(link.setPortOpen(true, &error)) << error.toStdString();
    EXPECT_EQ(collect(link, 1), QStringList{"14500"});
    EXPECT_FALSE(link.setPortOpen(false));
    EXPECT_FALSE(link.isPortOpen());
}

TEST(SerialScaleLink, DestroyedWhilePollingStopsItsThread)
{
    PseudoTerminalScale scale({[](int) { return QByteArray("S 1\r\n"); }, 0ms});
    for (int round = 0; round < 3; ++round) {
        auto link = std::make_unique<ScaleLink>(fastSerial(scale.devicePath()), 600);
        ASSERT_TRUE(link->start());
        EXPECT_EQ(collect(*link, 1), QStringList{"1"});
        link.reset(); // no stop() first: the destructor must end the polling
    }
    // The terminal is free again: a new link opens it.
    ScaleLink again(fastSerial(scale.devicePath()), 600);
    EXPECT_TRUE(again.start());
}

TEST(TcpScaleLink, PushedReadingsShownWholeAndInOrder)
{
    PushingScaleServer server({"12480\r\n", "124", "90\r\n", "-20\r\n", "777"}, 30ms);
    ScaleSettings s;
    s.tcp = true;
    s.tcpPort = server.port();
    ScaleLink link(s);
    QSignalSpy connected(&link, &ScaleLink::socketStateChanged);
    ASSERT_TRUE(link.start());
    EXPECT_EQ(collect(link, 4), (QStringList{"12480", "12490", "-20", "777"}));
    ASSERT_GE(connected.count(), 1);
    EXPECT_TRUE(connected.at(0).at(0).toBool());
    EXPECT_EQ(link.readingsHanded(), 4u);
}

TEST(TcpScaleLink, NoServerIsReportedWithoutStoppingTheLink)
{
    ScaleSettings s;
    s.tcp = true;
    s.tcpPort = 1; // privileged and unused here: refused at once
    ScaleLink link(s);
    QSignalSpy state(&link, &ScaleLink::socketStateChanged);
    ASSERT_TRUE(link.start());
    ASSERT_TRUE(state.wait(10000));
    EXPECT_FALSE(state.at(0).at(0).toBool());
    EXPECT_TRUE(state.at(0).at(1).toString().startsWith("Erreur connexion avec serveur pont bascule"));
    link.stop();
}

} // namespace
