// Documents saved per second by 1, 2, 4 and 8 workstations on one company of the private Firebird
// server (scripts/fbserver.sh; the file VORTA_FBSERVER_ENV names), each a soak_workstation process
// saving the soak's families at random (sales documents through the sales entry logic, some lines over
// the stock; settlements, expenses, weighbridge tickets, production sheets and sales of one lot). Each width
// gets a fresh company; prints per width the documents saved and refused, the documents per second, the saves
// tried again after a series lock held too long, and the longest save a user waited. --tiny: 3 documents per
// workstation. Times each width once itself, so the benchmark library's flags do not apply.
#include "bench/tiny.h"
#include "sales/tests/soak/soak_rig.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <vector>

using namespace vorta;

int main(int argc, char** argv)
{
    const bool tiny = tiny::takeFlag(argc, argv);
    QCoreApplication app(argc, argv);
    const int perWorkstation = tiny ? 3 : 60;
    const QString program = qEnvironmentVariable("VORTA_SOAK_WORKSTATION");
    if (program.isEmpty()) {
        std::fprintf(stderr, "VORTA_SOAK_WORKSTATION does not name the workstation program\n");
        return 1;
    }
    try {
        const soak::Server server = soak::readServer();
        std::printf("%-13s %8s %8s %10s %8s %12s\n", "workstations", "saved", "refused", "docs/s", "retries",
                    "longest ms");
        for (const int width : {1, 2, 4, 8}) {
            const soak::Company company = soak::prepareCompany(server, width);
            QTemporaryDir journals;
            std::vector<std::unique_ptr<QProcess>> stations;
            QElapsedTimer clock;
            clock.start();
            for (int i = 1; i <= width; ++i) {
                auto p = std::make_unique<QProcess>();
                p->setProgram(program);
                p->setArguments(soak::workstationArguments(
                    company, i, journals.filePath(QStringLiteral("%1.journal").arg(i)), 600, perWorkstation,
                    unsigned(width * 100 + i)));
                p->start();
                if (!p->waitForStarted(10000))
                    throw std::runtime_error("a workstation did not start");
                stations.push_back(std::move(p));
            }
            soak::Summary sum;
            for (auto& p : stations) {
                if (!p->waitForFinished(900000) || p->exitCode() != 0) {
                    std::fprintf(stderr, "%s\n", p->readAllStandardError().constData());
                    throw std::runtime_error("a workstation failed");
                }
                sum.add(p->readAllStandardOutput());
            }
            const double seconds = double(clock.elapsed()) / 1000.0;
            std::printf("%-13d %8d %8d %10.1f %8d %12lld\n", width, sum.saved, sum.refused,
                        seconds > 0 ? sum.saved / seconds : 0.0, sum.retried, sum.longestMs);
            if (sum.saved == 0) {
                std::fprintf(stderr, "no document was saved\n");
                return 1;
            }
            company.remove();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
