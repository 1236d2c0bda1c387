// The scale link with the quarry sale screen open, for a minute: a fake scale server on loopback pushes
// the next number of a counter every 50 ms, then a fake serial scale on a pseudo-terminal answers each
// request at once with it, the screen polling every 50 ms (each cycle also waits 100 ms for the
// answer). Counts the readings the screen showed, those lost (a number skipped) and those out of
// order, and how late the user-interface thread runs a 5 ms timer (the longest time it could not
// answer the user). The baseline is the serial polling written by hand on the user-interface thread,
// as a serial scale is usually read: write the request, wait for the answer, read it, show it; the
// same counts. Prints the three and the ratio of the longest stalls. --tiny: one second each.
#include "bench/tiny.h"
#include "core/dm/tdm.h"
#include "core/report/report_project.h"
#include "core/testing/data_module.h"
#include "core/testing/db_fixture.h"
#include "core/testing/scripted_interaction.h"
#include "weighbridge/scale_reading.h"
#include "weighbridge/tests/fake_scales.h"
#include "weighbridge/ui/vente_carriere.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

using namespace vorta;
using namespace std::chrono_literals;

namespace {

constexpr int kIntervalMs = 50;

struct Figures
{
    int readings = 0, lost = 0, outOfOrder = 0;
    double longestStallMs = 0;
    int stallsOver50 = 0, ticks = 0; // the 5 ms timer's runs later than 50 ms, of all its runs
};

// The user-interface thread's answer time: a 5 ms timer's lateness, the longest seen.
class StallProbe
{
public:
    StallProbe()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const double gap = double(m_clock.nsecsElapsed()) / 1e6;
            m_clock.restart();
            m_longest = std::max(m_longest, gap - 5);
            ++m_ticks;
            if (gap - 5 > 50)
                ++m_over50;
        });
        m_clock.start();
        m_timer.start();
    }
    double longest() const { return m_longest; }
    void fill(Figures& f) const
    {
        f.longestStallMs = m_longest;
        f.stallsOver50 = m_over50;
        f.ticks = m_ticks;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_longest = 0;
    int m_over50 = 0, m_ticks = 0;
};

void count(Figures& f, int& last, const QString& reading)
{
    bool ok = false;
    const int n = reading.toInt(&ok);
    if (!ok)
        return;
    ++f.readings;
    if (last >= 0 && n < last)
        ++f.outOfOrder;
    else if (last >= 0 && n > last + 1)
        f.lost += n - last - 1;
    last = n;
}

weighbridge::testing::ScaleBehaviour counterScale()
{
    auto counter = std::make_shared<std::atomic<int>>(0);
    return {[counter](int) { return QByteArray("S ") + QByteArray::number(++*counter) + "\r\n"; }, 0ms};
}

Figures runScreen(TDM& dm, UserInteraction& ui, const Clock& clock, const QString& folder, int seconds,
                  bool tcp)
{
    weighbridge::testing::PseudoTerminalScale scale(counterScale());
    std::vector<QByteArray> pushed;
    for (int i = 1; i <= seconds * 1000 / kIntervalMs + 40; ++i)
        pushed.push_back(QByteArray::number(i) + "\r\n");
    weighbridge::testing::PushingScaleServer server(tcp ? pushed : std::vector<QByteArray>{},
                                                    std::chrono::milliseconds(kIntervalMs));
    const QString ini = QDir(folder).filePath(QStringLiteral("Comport.ini"));
    QFile f(ini);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(tcp ? QStringLiteral("[COM Port]\nTCP=1\nPort=%1\n").arg(server.port()).toUtf8()
                : QStringLiteral("[COM Port]\nPort=%1\nInterval=%2\n")
                      .arg(scale.devicePath())
                      .arg(kIntervalMs)
                      .toUtf8());
    f.close();
    weighbridge::ui::WeighbridgeScreenContext ctx;
    ctx.dm = &dm;
    ctx.ui = &ui;
    ctx.clock = &clock;
    ctx.comportIni = ini;
    ctx.run = [](QDialog&) { return int(QDialog::Rejected); };
    Figures fig;
    int last = -1;
    weighbridge::ui::TVENTE_CARRIERE screen(ctx, 2);
    // What the screen shows, as the user sees it.
    QObject::connect(screen.scaleLink(), &weighbridge::ScaleLink::reading, &screen,
                     [&](const weighbridge::ScaleReading& reading) { count(fig, last, reading.text()); });
    screen.show();
    // The window laid out and painted once before the user starts working.
    QElapsedTimer warmUp;
    warmUp.start();
    while (warmUp.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    StallProbe probe;
    QElapsedTimer clockRun;
    clockRun.start();
    while (clockRun.elapsed() < seconds * 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    probe.fill(fig);
    screen.close();
    return fig;
}

// The same polling on the user-interface thread: request, a 100 ms wait for the answer, read, show.
Figures runBaseline(int seconds)
{
    weighbridge::testing::PseudoTerminalScale scale(counterScale());
    const int fd = ::open(scale.devicePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    termios raw{};
    tcgetattr(fd, &raw);
    cfmakeraw(&raw);
    tcsetattr(fd, TCSANOW, &raw);
    QLabel panel;
    panel.show();
    Figures fig;
    int last = -1;
    StallProbe probe;
    QTimer poll;
    poll.setInterval(kIntervalMs);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        (void)!::write(fd, "$", 1);
        ::usleep(100 * 1000);
        char buffer[256];
        pollfd p{fd, POLLIN, 0};
        QByteArray answer;
        while (::poll(&p, 1, 0) > 0) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            answer.append(buffer, n);
        }
        const QString reading = weighbridge::cleanSerialAnswer(answer);
        panel.setText(reading);
        count(fig, last, reading);
    });
    poll.start();
    QElapsedTimer clockRun;
    clockRun.start();
    while (clockRun.elapsed() < seconds * 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    poll.stop();
    probe.fill(fig);
    ::close(fd);
    return fig;
}

void print(const char* name, const Figures& f, int seconds)
{
    const double late = f.ticks > 0 ? 100.0 * f.stallsOver50 / f.ticks : 0.0;
    std::printf("%-38s %6d readings (%5.1f/s)  lost %d  out of order %d  longest UI stall %7.1f ms, "
                "%d of %d checks over 50 ms (%.2f %%)\n",
                name, f.readings, double(f.readings) / seconds, f.lost, f.outOfOrder, f.longestStallMs,
                f.stallsOver50, f.ticks, late);
}

// The machine's load (the 1, 5 and 15 minute averages of /proc/loadavg) and its processors, printed
// with the figures: on a shared machine the stalls say as much of the others' work as of the screen.
void printLoad(const char* when)
{
    QFile f(QStringLiteral("/proc/loadavg"));
    const QByteArray load = f.open(QIODevice::ReadOnly) ? f.readLine().trimmed() : QByteArray("?");
    std::printf("machine load %s: %s (load averages, runnable/threads, last pid) on %ld processors\n", when,
                load.constData(), sysconf(_SC_NPROCESSORS_ONLN));
}

} // namespace

int main(int argc, char** argv)
{
    const bool tiny = vorta::tiny::takeFlag(argc, argv);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const int seconds = tiny ? 1 : 60;

    const test::CompanyCopies copies = test::freshTestCompany(QStringLiteral("scale_bench"));
    auto dm = test::openDataModule(copies);
    dm->PARAMETRES().open();
    ScriptedInteraction ui;
    FixedClock clock(QDate(2026, 3, 10));
    QTemporaryDir folder;

    printLoad("before");
    const Figures pushed = runScreen(*dm, ui, clock, folder.path(), seconds, true);
    const Figures polled = runScreen(*dm, ui, clock, folder.path(), seconds, false);
    const Figures baseline = runBaseline(seconds);
    std::printf("\nScale readings every %d ms for %d s\n", kIntervalMs, seconds);
    print("quarry screen, scale server (pushed)", pushed, seconds);
    print("quarry screen, serial scale (polled)", polled, seconds);
    print("hand-written polling on the UI thread", baseline, seconds);
    std::printf("longest UI stall, screen (serial) / baseline: %.2f\n",
                baseline.longestStallMs > 0 ? polled.longestStallMs / baseline.longestStallMs : 0.0);
    printLoad("after");
    // A reading lost or out of order is a fault of the link, whatever the machine's speed.
    const bool sound = pushed.lost == 0 && pushed.outOfOrder == 0 && pushed.readings > 0 &&
                       polled.lost == 0 && polled.outOfOrder == 0 && polled.readings > 0;
    return sound ? 0 : 1;
}
