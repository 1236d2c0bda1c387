// The scale link against fake scales: the answers' clean-up, the settings file, a serial scale on a
// pseudo-terminal and a scale server on loopback.
#include "fake_scales.h"
#include "weighbridge/scale_link.h"
#include "weighbridge/scale_reading.h"
#include "weighbridge/scale_settings.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorta;
using namespace vorta::weighbridge;
using namespace vorta::weighbridge::testing;
using namespace std::chrono_literals;

namespace {

// Cleaning removes control characters and blanks at the ends and then the leading status
// character. A minus in first place counts as that status, so "- 012340 kg" loses it, while in
// "S-20" it comes second and stays as the sign. When several answers have piled up, the last one
// decides, even if it is empty of digits.
TEST(ScaleAnswer, CleanedAsTheScreensShowIt)
{
    struct Case
    {
        const char* answer;
        const char* shown;
    } cases[] = {
        {"S 12480\r\n", "12480"},         // status character, blank, digits
        {"\x02S 12480\x03", "12480"},     // framed by control characters
        {"- 012340 kg\r", "012340 kg"},   // the letters after the number stay
        {"S-20\r\n", "-20"},              // a negative weight keeps its sign
        {"  S 38500  ", "38500"},         // blanks around
        {"S", ""},                        // one character
        {"\r\n", ""},                     // nothing but a line end
        {"", ""},                         // no answer
        {"\x06\x02+  1500 \x03", "1500"}, // control characters at both ends
        {"S 99999\r\nS 100\r\n", "100"},  // a late answer before the current one
        {"S 99999\r\nS", ""},             // the current answer gives no weight
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // The array is built up to the first zero byte, so an answer in this table cannot contain
        // one.
        EXPECT_EQ(cleanSerialAnswer(QByteArray(c.answer)), QString::fromLatin1(c.shown));
    }
}

// The two readers differ on decimals: "1.5" is no whole weight but is a decimal one. Neither
// guesses at a blank or a comma inside the number, nor ignores letters after it. Money counts in
// ten-thousandths, so 1.5 is 15000 units.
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

// The bounds are -999999 and 999999 for whole weights, and 999999.99 still passes as a decimal one
// while 1000000 does not. Leading zeros do not count towards the size. Numbers too big for the
// scale have to come out as OutOfRange however long they are: in ten-thousandths, fourteen nines
// still fit a signed 64-bit integer and fifteen do not, and the longest row does not fit one even
// unscaled.
TEST(ScaleAnswer, WeightsBeyondTheScaleAreRefused)
{
    struct Case
    {
        const char* text;
        WeightProblem whole, decimal;
    } cases[] = {
        {"999999", WeightProblem::None, WeightProblem::None},
        {"-999999", WeightProblem::None, WeightProblem::None},
        {"0000012480", WeightProblem::None, WeightProblem::None}, // leading zeros of a fixed width
        {"999999.99", WeightProblem::NotANumber, WeightProblem::None},
        {"1000000", WeightProblem::OutOfRange, WeightProblem::OutOfRange},
        {"-1000000", WeightProblem::OutOfRange, WeightProblem::OutOfRange},
        {"1248012480", WeightProblem::OutOfRange, WeightProblem::OutOfRange}, // two readings run together
        {"99999999999999", WeightProblem::OutOfRange, WeightProblem::OutOfRange},
        {"999999999999999", WeightProblem::OutOfRange, WeightProblem::OutOfRange},
        {"99999999999999999999999", WeightProblem::OutOfRange, WeightProblem::OutOfRange},
        {"", WeightProblem::Empty, WeightProblem::Empty},
        {"012340 kg", WeightProblem::NotANumber, WeightProblem::NotANumber},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        // The second argument asks for a whole number; with false, decimals are accepted.
        EXPECT_EQ(parseWeight(text, true).problem, c.whole);
        EXPECT_EQ(parseWeight(text, false).problem, c.decimal);
        // The short forms must agree with parseWeight: a value exactly where it reports no
        // problem.
        EXPECT_EQ(wholeWeight(text).has_value(), c.whole == WeightProblem::None);
        EXPECT_EQ(decimalWeight(text).has_value(), c.decimal == WeightProblem::None);
    }
    EXPECT_EQ(wholeWeight("0000012480"), 12480);
    EXPECT_EQ(decimalWeight("-999999"), Money::fromInt(-999999));
    EXPECT_EQ(
        outOfRangeMessage("1248012480"),
        QString::fromUtf8("Le poids lu (1248012480) dépasse la portée de la balance (999 999 au plus)...!"));
    // A reading of a scale that is not answering gives no weight, whatever it said last.
    EXPECT_EQ(ScaleReading::notAnswering().decimal().problem, WeightProblem::Empty);
    EXPECT_EQ(ScaleReading::notAnswering().caption(), QString::fromUtf8("Balance ne répond pas"));
}

// A reading is read once, where it is made: the weight each screen takes from it, whether it stands,
// and the moment the link received it travel with it, through the queued signal too.
TEST(ScaleReadingValue, TheWeightTravelsWithTheReading)
{
    // A reading is stable when it yields a decimal weight. "1.5" is therefore stable although it
    // has no whole weight, while a number beyond the range is not.
    struct Case
    {
        const char* frame;
        std::optional<Money> decimal, whole;
        bool stable;
    } cases[] = {
        {"12480", Money::fromInt(12480), Money::fromInt(12480), true},
        {"1.5", Money::fromUnits(15000), std::nullopt, true},
        {"012340 kg", std::nullopt, std::nullopt, false},
        {"1248012480", std::nullopt, std::nullopt, false},
        {"", std::nullopt, std::nullopt, false},
    };
    const QDateTime at(QDate(2026, 3, 2), QTime(8, 15, 30));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        const ScaleReading made(QString::fromLatin1(c.frame), at);
        // Packing into a QVariant and out again is what a reading goes through as a signal
        // argument recorded by a spy, so nothing may be lost on the way.
        const ScaleReading r = QVariant::fromValue(made).value<ScaleReading>();
        EXPECT_EQ(r, made);
        EXPECT_EQ(r.decimal().weight, c.decimal);
        EXPECT_EQ(r.whole().weight, c.whole);
        EXPECT_EQ(r.stable(), c.stable);
        EXPECT_EQ(r.readAt(), at);
        // The caption shows the text as received, even when no weight could be taken from it.
        EXPECT_EQ(r.caption(), QString::fromLatin1(c.frame));
    }
    EXPECT_FALSE(ScaleReading::notAnswering(at).stable());
    EXPECT_EQ(ScaleReading::notAnswering(at).readAt(), at);
}

// CR, LF and ETX each end a reading, and empty ones are dropped, so "\r\n" does not produce an
// extra reading. STX starts afresh and throws away what came before it: "124", STX, "38500", ETX
// gives 38500 and not 12438500. Text that is too long is dropped up to its end, after which
// reading resumes. The status character is left in place here, as "S 12480" shows.
TEST(PushedReadingsFraming, ReadingsEndAtTheirEndOnly)
{
    struct Case
    {
        const char* name;
        std::vector<QByteArray> pieces;
        QStringList readings;
    } cases[] = {
        {"one at a time", {"12480\r\n", "12490\r\n"}, {"12480", "12490"}},
        {"split anywhere", {"2", "4", "5", "00", "\r", "\n"}, {"24500"}},
        {"two in one piece", {"12480\r\n12490\n"}, {"12480", "12490"}},
        {"no end yet", {"12480", "12480"}, {}},
        {"blank lines", {"\r\n\r\n\n"}, {}},
        {"ETX ends, STX starts",
         {"\x02"
          "S 12480\x03"},
         {"S 12480"}},
        {"a fragment before STX",
         {"124", "\x02"
                 "38500\x03"},
         {"38500"}},
        {"too long for a reading", {QByteArray(40, '1') + "\r\n12480\r\n"}, {"12480"}},
        {"as long as a reading may be",
         {QByteArray(kMaxReadingLength, '1') + "\n"},
         {QString(kMaxReadingLength, '1')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One framer takes all the pieces of a case, since the unfinished text has to survive from
        // one piece to the next; a new case starts with an empty one.
        PushedReadings framer;
        QStringList readings;
        // One piece may complete several readings or none, so feed returns a list.
        for (const QByteArray& piece : c.pieces)
            readings << framer.feed(piece);
        // Joined into one string so that a failure prints both lists in readable form.
        EXPECT_EQ(readings.join(" | ").toStdString(), c.readings.join(" | ").toStdString());
    }
}

// Sends 64 chunks of 64 KiB, 4 MiB in all, with no end in sight. The pending text must stay within
// the longest reading allowed after every chunk, not just at the end.
TEST(PushedReadingsFraming, EndlessTextNeverGrowsTheBuffer)
{
    PushedReadings framer;
    const QByteArray chunk(64 * 1024, '7');
    for (int i = 0; i < 64; ++i) {
        EXPECT_TRUE(framer.feed(chunk).isEmpty());
        ASSERT_LE(framer.pendingSize(), kMaxReadingLength);
    }
    // The first line feed closes the overlong text, which is discarded; 12480 is the first reading
    // after it.
    EXPECT_EQ(framer.feed("\n12480\n"), QStringList{"12480"}) << "readings again after the next end";
    framer.feed("245");
    framer.reset();
    // Without the reset, "245" and "00" would join into a believable but false 24500.
    EXPECT_EQ(framer.feed("00\n"), QStringList{"00"}) << "a frame cut by a lost connection is gone";
}

// 24000 over 1000 is 24, and 24500 gives 24.5, which is 245000 ten-thousandths: the fraction is
// kept. A divisor of 1 leaves the weight as it is.
TEST(ScaleAnswer, QuantityIsTheNetOverTheDivisor)
{
    EXPECT_EQ(weightToQuantity(Money::fromInt(24000), 1000), Money::fromInt(24));
    EXPECT_EQ(weightToQuantity(Money::fromInt(24500), 1000), Money::fromUnits(245000));
    EXPECT_EQ(weightToQuantity(Money::fromInt(24000), 1), Money::fromInt(24000));
    // A divisor of 0 would give no quantity at all; the default stands in.
    EXPECT_EQ(weightToQuantity(Money::fromInt(24000), 0), Money::fromInt(24));
}

// Each test gets its own temporary folder, and no settings file exists in it until write() or a
// save creates one.
class ScaleSettingsFile : public ::testing::Test
{
protected:
    // Opening for writing empties the file first, so a second call replaces the content. The path
    // is returned so that the call can be nested in a load.
    QString write(const QByteArray& content)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    // Must stay declared before path, whose initialiser uses it; members are initialised in order
    // of declaration.
    QTemporaryDir dir;
    QString path = comportIniPath(dir.path());
};

// A missing file is no error. The serial values are positions in the lists of choices, so each is
// checked through its list, where a reordered list would show.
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

// The key Port serves both kinds of link: a device name for the serial port, a number for TCP.
// Section and key names are matched without regard to case. The other cases check that a useless
// divisor falls back to its default.
TEST_F(ScaleSettingsFile, KeysReadAsWritten)
{
    struct Case
    {
        const char* content;
        std::function<void(const ScaleSettings&)> check;
    } cases[] = {
        {"[COM Port]\nTCP=1\nPort=COM1\n",
         [](const ScaleSettings& s) {
             // "COM1" is not a port number, so TCP keeps its default of 5000.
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
             // The quantity is the weight over this divisor, so 0 is replaced by 1000; the
             // negative value in the next case is treated alike.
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

// The file stores positions in the lists, not the values themselves: 9 for the baud rate is the
// tenth choice. The other four numbers are the defaults of SerialPortSettings.
TEST_F(ScaleSettingsFile, SavingWritesTheSixPortKeysInOrder)
{
    SerialPortSettings s;
    s.port = QStringLiteral("/dev/ttyUSB0");
    s.baudRateIndex = 9;
    ASSERT_TRUE(saveSerialPortSettings(path, s));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The whole text is compared, so an extra key, a missing one or another order would fail.
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              "[COM Port]\nPort=/dev/ttyUSB0\nBaudRate=9\nDataBits=3\nParity=0\n"
              "FlowControl=2\nStopBits=0\n");
    // Reading the file back must give the same settings that were saved.
    EXPECT_EQ(loadSerialPortSettings(path), s);
}

// Saving the port settings rewrites the port's own keys inside the existing file. Interval is not
// one of them and must come through unchanged, here as 500 where the default would be 1000.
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

// COM names count from 1 and ttyS names from 0, so COM3 becomes /dev/ttyS2. COM0 has no
// counterpart and passes through unchanged, as paths do once the blanks around them are gone.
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
    // Polls every 20 ms in place of the default 1000, which keeps the tests short.
    s.interval = 20;
    return s;
}

// A reading as the tests name it: its text, or "<silent>" when the scale is not answering.
constexpr auto kSilent = "<silent>";
QString named(const ScaleReading& r)
{
    // An answering scale that sent no usable text gives an empty string, which stays distinct from
    // "<silent>".
    return r.answering() ? r.text() : QString::fromLatin1(kSilent);
}

// The first `count` readings the link hands, in order, from a spy made before they could come.
QList<ScaleReading> collectFrom(QSignalSpy& spy, int count)
{
    // Waiting runs the event loop, which lets queued readings reach the spy. After 10 seconds
    // without one the loop gives up, so a missing reading shows as a short list in the caller's
    // comparison and not as a hang.
    while (spy.count() < count)
        if (!spy.wait(10000))
            break;
    QList<ScaleReading> readings;
    // The spy may hold more than was asked for by now; the surplus is left out.
    for (int i = 0; i < spy.count() && i < count; ++i)
        readings << spy.at(i).at(0).value<ScaleReading>();
    return readings;
}

QStringList names(const QList<ScaleReading>& readings)
{
    QStringList n;
    for (const ScaleReading& r : readings)
        n << named(r);
    return n;
}

// The first `count` readings the link hands, in order.
QStringList collect(ScaleLink& link, int count)
{
    // This spy starts listening here. A test that must not miss anything from before makes its own
    // and uses collectFrom.
    QSignalSpy spy(&link, &ScaleLink::reading);
    return names(collectFrom(spy, count));
}

// Each case runs a link against a fake that answers in one fixed way. An unanswered request is
// handed on as an empty reading, not as a silent scale. In "changing" the answer is the request's
// number times 100, so 100, 200, 300 shows that one request leads to one reading, in order.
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
        // The second argument is how long the link waits for an answer, in milliseconds. The
        // "slow" case answers after 150, well within the 300.
        ScaleLink link(fastSerial(scale.devicePath()), 300);
        QString error;
        ASSERT_TRUE(link.start(&error)) << error.toStdString();
        EXPECT_TRUE(link.isPortOpen());
        EXPECT_EQ(collect(link, int(c.shown.size())), c.shown);
        link.stop();
        EXPECT_FALSE(link.isRunning());
        EXPECT_TRUE(scale.requests().startsWith("$"));
        // The default request is a single "$", so the count of "$" equals the length if nothing
        // else was sent.
        EXPECT_EQ(scale.requests().count('$'), scale.requests().size()) << "nothing but requests was written";
    }
}

TEST(SerialScaleLink, AnAnswerAfterTheWaitIsNeverShownAsALaterOne)
{
    // The first request is answered after the link stopped waiting for it, just before the answer to
    // the second: the second read holds both, and shows the second.
    PseudoTerminalScale scale(
        {[](int n) { return n == 1 ? QByteArray("S 99999\r\n") : QByteArray("S 100\r\n"); }, 450ms, true});
    // The figures depend on each other. The first wait ends at about 300 ms and gives the empty
    // reading; the second request follows some 20 ms later and is waited for until about 620. The
    // late answer at 450 has to fall inside that second wait.
    ScaleLink link(fastSerial(scale.devicePath()), 300);
    ASSERT_TRUE(link.start());
    const QStringList shown = collect(link, 3);
    link.stop();
    EXPECT_EQ(shown, (QStringList{"", "100", "100"}));
}

// A port that will not open makes start() return false with a message, yet the link keeps running,
// so that it can be given another port later without being started again.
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

    // Starts from the settings in use and changes just the device, to the fake's real path.
    SerialPortSettings chosen = s.serial;
    chosen.port = scale.devicePath();
    ASSERT_TRUE(link.applySerialPortSettings(chosen));
    EXPECT_FALSE(link.isPortOpen()) << "new settings leave a closed port closed";
    ASSERT_TRUE(link.setPortOpen(true, &error)) << error.toStdString();
    EXPECT_EQ(collect(link, 1), QStringList{"14500"});
    // The result tells whether the port is open after the call, so false is what a successful
    // close returns.
    EXPECT_FALSE(link.setPortOpen(false));
    EXPECT_FALSE(link.isPortOpen());
}

// Three links in turn use the same terminal, so one that left its port or its thread behind would
// get in the way of the next.
TEST(SerialScaleLink, DestroyedWhilePollingStopsItsThread)
{
    PseudoTerminalScale scale({[](int) { return QByteArray("S 1\r\n"); }, 0ms});
    for (int round = 0; round < 3; ++round) {
        // Held by pointer so that the link can be destroyed at a chosen moment, while polling is
        // under way.
        auto link = std::make_unique<ScaleLink>(fastSerial(scale.devicePath()), 600);
        ASSERT_TRUE(link->start());
        EXPECT_EQ(collect(*link, 1), QStringList{"1"});
        link.reset(); // no stop() first: the destructor must end the polling
    }
    // The terminal is free again: a new link opens it.
    ScaleLink again(fastSerial(scale.devicePath()), 600);
    EXPECT_TRUE(again.start());
}

ScaleSettings tcpTo(quint16 port)
{
    ScaleSettings s;
    s.tcp = true;
    s.tcpPort = port;
    return s;
}

// A piece of text counts as a reading once its end has arrived. A last "777" or "24" without one
// is dropped when the connection closes, and two weights sent without line ends give nothing at
// all. A pause of 400 ms inside a reading does not end it either.
TEST(TcpScaleLink, OnlyWholeReadingsAreHanded)
{
    // Each server pushes its pieces `pause` apart, then goes away: the last reading handed says the
    // scale no longer answers. No fragment, no readings run together, ever shows as a weight.
    std::vector<QByteArray> endless(64, QByteArray(1024, '1'));
    // Ends the 64 x 1024 ones before it, which are too long to be a reading, and then sends one
    // good reading. 777 must be the first thing handed.
    endless.push_back("\r\n777\r\n");
    struct Case
    {
        const char* name;
        std::vector<QByteArray> pieces;
        std::chrono::milliseconds pause;
        QStringList handed;
    } cases[] = {
        {"whole and in order",
         {"12480\r\n", "124", "90\r\n", "-20\r\n", "777"},
         30ms,
         {"12480", "12490", "-20", kSilent}},
        {"line ends of every kind",
         {"12480\r\n\r\n", "12490\n", "-20\r"},
         30ms,
         {"12480", "12490", "-20", kSilent}},
        {"split by a long pause", {"24", "500\r\n"}, 400ms, {"24500", kSilent}},
        {"glued without line ends", {"12480", "12480"}, 30ms, {kSilent}},
        {"endless without a line end", endless, 1ms, {"777", kSilent}},
        {"cut by the server dying", {"38500\r\n", "24"}, 30ms, {"38500", kSilent}},
        {"fifteen digits", {"999999999999999\r\n"}, 30ms, {"999999999999999", kSilent}},
        {"framed by STX and ETX",
         {"\x02"
          "12480\x03",
          "\x02"
          "124",
          "\x02"
          "38500\x03"},
         30ms,
         {"12480", "38500", kSilent}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PushingScaleServer server(c.pieces, c.pause, true);
        ScaleLink link(tcpTo(server.port()));
        // The first time is how long silence is tolerated, the second the pause before connecting
        // again. At a minute each, neither comes into play, so the loss seen here comes from the
        // server closing.
        link.setTcpTimings(60000, 60000);
        // Made before start(), so that the first reading cannot slip past.
        QSignalSpy spy(&link, &ScaleLink::reading);
        ASSERT_TRUE(link.start());
        const QList<ScaleReading> handed = collectFrom(spy, int(c.handed.size()));
        // The comparison covers the order and the closing silent reading as well as the weights.
        EXPECT_EQ(names(handed).join(" | ").toStdString(), c.handed.join(" | ").toStdString());
        for (const ScaleReading& r : handed) {
            EXPECT_TRUE(r.readAt().isValid()) << "the link stamps every reading";
            if (!r.answering()) {
                EXPECT_FALSE(r.decimal().weight) << "no weight while the scale is gone";
                EXPECT_EQ(r.caption(), QString::fromUtf8(kScaleNotAnswering));
            } else if (r.text().size() > 6) {
                // The largest weight has six digits. The fifteen-digit text is handed on as a
                // reading, since its frame was whole, but it must not yield a weight.
                EXPECT_EQ(r.decimal().problem, WeightProblem::OutOfRange);
                EXPECT_FALSE(r.whole().weight);
            }
        }
        link.stop();
        // Counts what the link itself handed out, which would reveal readings beyond those the spy
        // was asked for.
        EXPECT_EQ(link.readingsHanded(), quint64(c.handed.size())) << "nothing handed after the loss";
    }
}

TEST(TcpScaleLink, SilentServerIsReportedAndReachedAgain)
{
    // This server stays connected after its one reading, so the link has to notice the silence by
    // itself.
    PushingScaleServer server({"12480\r\n"}, 10ms);
    ScaleLink link(tcpTo(server.port()));
    // After 1500 ms without data the scale is reported as not answering, and 100 ms later the link
    // tries again.
    link.setTcpTimings(1500, 100);
    QSignalSpy state(&link, &ScaleLink::socketStateChanged);
    ASSERT_TRUE(link.start());
    EXPECT_EQ(collect(link, 2), (QStringList{"12480", kSilent}));
    // Both entries must exist before they are indexed below. A state change carries whether the
    // link is connected and, when it is not, the message to show.
    ASSERT_GE(state.count(), 2);
    EXPECT_TRUE(state.at(0).at(0).toBool());
    EXPECT_FALSE(state.at(1).at(0).toBool());
    EXPECT_TRUE(state.at(1).at(1).toString().startsWith("Erreur connexion avec serveur pont bascule"));
    // Reached again after the pause (the listener's queue takes the connection).
    while (state.count() < 3)
        ASSERT_TRUE(state.wait(10000));
    // The server thread accepts a single client, yet the kernel completes the new connection from
    // the listen queue, and that is enough for the link to count as connected.
    EXPECT_TRUE(state.at(2).at(0).toBool());
}

TEST(TcpScaleLink, ServerThatDiesAndComesBackIsReadAgain)
{
    auto first = std::make_unique<PushingScaleServer>(std::vector<QByteArray>{"12480\r\n"}, 10ms, true);
    // Kept apart because the first server is gone by the time the second needs its port.
    const quint16 port = first->port();
    ScaleLink link(tcpTo(port));
    // Silence is tolerated for a minute, so the loss is the server's closing; the short second
    // time makes the link retry quickly.
    link.setTcpTimings(60000, 100);
    QSignalSpy spy(&link, &ScaleLink::reading);
    ASSERT_TRUE(link.start());
    EXPECT_EQ(names(collectFrom(spy, 2)), (QStringList{"12480", kSilent}));
    // Joins the server's thread, so its sockets are closed before the second one binds the same
    // port.
    first.reset();
    // Attempts are refused while no server listens; each refusal is no reading, nor is it a weight.
    PushingScaleServer second({"14500\r\n"}, 10ms, false, port);
    // Waits for the value and not for a number of readings, because how many attempts are refused
    // in between depends on timing.
    const bool readAgain = QTest::qWaitFor(
        [&] { return !spy.isEmpty() && named(spy.last().at(0).value<ScaleReading>()) == "14500"; }, 20000);
    ASSERT_TRUE(readAgain) << names(collectFrom(spy, int(spy.count()))).join(", ").toStdString();
    // Skips the first two readings, checked above, and the last, which is 14500. Whatever came
    // between them has to be silent; there may be nothing in between.
    for (int i = 2; i < spy.count() - 1; ++i)
        EXPECT_FALSE(spy.at(i).at(0).value<ScaleReading>().answering());
}

// Unlike a serial port that will not open, an absent server does not make start() fail. The
// failure arrives later as a state change with its message, which is why the test has to wait for
// the signal.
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
