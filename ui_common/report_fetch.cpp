// Reading a report's rows on a second thread while the window stays alive and "Annuler" can stop
// the statement on the server.
#include "ui_common/report_screen.h"

#include "core/dataset/dataset.h"
#include "core/db/cancel.h"
#include "core/db/database.h"
#include "ui_common/dataset_grid.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include <atomic>
#include <exception>
#include <memory>
#include <thread>

namespace vorta::widgets {

namespace {

// What the fetching thread and the screen share while a report is computed.
struct BackgroundFetch
{
    std::atomic<int> rows{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};
    std::exception_ptr error;
};

} // namespace

bool ReportScreen::computeInBackground()
{
    data::Dataset& ds = *m_setup.dataset;
    ds.close();
    // The rows are read by a second thread while this one keeps the window alive and answers
    // "Annuler", which asks the server to stop the statement. The dataset tells nobody until the
    // rows are in: its views are told once, here, after the thread is done.
    auto fetch = std::make_shared<BackgroundFetch>();
    db::Database& database = ds.transaction().database();
    // The further grids go quiet too: their datasets may follow the main one (details reopened as it
    // opens), and would then be read by the second thread while this one paints them.
    const QList<DatasetGrid*> grids = QList<DatasetGrid*>{m_grid} + m_extra;
    std::vector<bool> wereBlocked;
    for (DatasetGrid* grid : grids) {
        grid->setUpdatesEnabled(false);
        grid->columnsModel()->setDetached(true);
        wereBlocked.push_back(grid->dataset().blockSignals(true));
    }
    std::thread worker([&ds, fetch] {
        try {
            ds.open();
            fetch->rows = ds.recordCount();
            while (!fetch->stop && ds.canFetchMore()) {
                ds.fetchMore();
                fetch->rows = ds.recordCount();
            }
        } catch (...) {
            fetch->error = std::current_exception();
        }
        fetch->finished = true;
    });
    // Once the thread is done: the views are told again (in the reverse order of their silencing, so
    // that a dataset shown twice gets its own state back).
    const auto settle = [&] {
        worker.join();
        if (fetch->stop)
            db::clearCancel(database);
        for (int i = int(grids.size()) - 1; i >= 0; --i) {
            data::Dataset& shown = grids[i]->dataset();
            shown.blockSignals(wereBlocked[size_t(i)]);
            grids[i]->columnsModel()->setDetached(false);
            grids[i]->setUpdatesEnabled(true);
            if (&shown != &ds) {
                emit shown.aboutToReset();
                emit shown.resetDone();
                emit shown.stateChanged();
            }
        }
    };
    try {
        QProgressDialog progress(QStringLiteral("Calcul en cours..."), QStringLiteral("Annuler"), 0, 0, this);
        progress.setObjectName(QStringLiteral("progress"));
        progress.setWindowTitle(QString::fromUtf8("Traitement encours"));
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(500);
        QEventLoop loop;
        connect(&progress, &QProgressDialog::canceled, &loop, [&] {
            fetch->stop = true;
            database.cancelOperation();
        });
        QTimer poll;
        connect(&poll, &QTimer::timeout, &loop, [&] {
            if (fetch->finished) {
                loop.quit();
                return;
            }
            progress.setLabelText(QStringLiteral("Calcul en cours... %1 lignes").arg(fetch->rows.load()));
            progress.setValue(0);
            if (progress.wasCanceled())
                fetch->stop = true;
            if (fetch->stop)
                database.cancelOperation(); // the statement may have started after the first request
        });
        poll.start(30);
        if (!fetch->finished)
            loop.exec();
        poll.stop();
    } catch (...) {
        // A failure raised by an event handler while the rows are read leaves the loop: the second
        // thread is stopped and waited for before it goes on.
        fetch->stop = true;
        database.cancelOperation();
        settle();
        ds.close();
        throw;
    }
    settle();
    const bool stopped = fetch->stop.load();
    if (fetch->error || stopped) {
        // Whatever was read goes: a stopped report shows nothing rather than part of its rows.
        ds.close();
        if (fetch->error && !stopped)
            std::rethrow_exception(fetch->error);
        return false;
    }
    emit ds.aboutToReset();
    emit ds.resetDone();
    emit ds.stateChanged();
    if (!ds.isEmpty())
        ds.first();
    emit ds.currentChanged(ds.recNo());
    return true;
}

} // namespace vorta::widgets
