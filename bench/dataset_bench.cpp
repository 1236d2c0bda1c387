// How long a list takes to show its first screen of rows: the sales-header dataset of the data
// module against a bare fetch of the same rows through the Firebird client, on 200,000 headers
// (--tiny: 1,000, one run of each).
#include "bench/tiny.h"
#include "core/dm/tdm.h"
#include "core/testing/db_fixture.h"

#include <firebird/Interface.h>

#include <QCoreApplication>
#include <QDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>

using namespace vorta;
using namespace Firebird;

namespace {

// main lowers this for --tiny before Setup is built, because the constructor reads it to decide
// how many rows to insert.
int g_headers = 200000;
int g_rounds = 5, g_runsPerRound = 10; // the side-by-side measure after the benchmarks
// Serves as the dataset's packet size, the raw fetch's stop count and the expected result on both
// sides. One header in three is of kind 1, so even the 1,000 of --tiny leave 333 candidates for
// these 100 rows.
constexpr int kFirstRows = 100;

// The three markers are, in order, the kind, the first date and the last date. RawFetch fills them
// by position, so moving a condition means moving the matching index there.
const char* kSelect =
    "select * from ENTETE_SORTIES\nwhere NATURE_SORTIE = ?\nand DATE_PIECE between ? and ?\n"
    "and f_pose is not null\nand REFACTION is not null\nand REFACTION is not null\n"
    "ORDER BY DATE_PIECE desc, NUM_PIECE desc";

struct Setup
{
    TDM dm;
    QString path;

    Setup()
    {
        path = test::freshCompanyCopy("bench_dataset");
        dm.DataModuleCreate({"SYSDBA", {}});
        dm.VORTA.setDatabaseName(path);
        dm.VORTA.connect();
        // Each kind numbers its documents 1, 2, 3... as the program does, so a number is unique
        // within its kind and depot as the sales number index requires.
        db::Query fill(
            dm.TR_VORTA,
            QString("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                    "INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, F_POSE, "
                    "REFACTION, TOTAL_HT, TOTAL_TVA, TOTAL_TTC, ID_CLIENT, ID_MAGAZIN) VALUES (:I, 1 + "
                    "MOD(:I, 3), "
                    "LPAD((:I + 2) / 3, 5, '0'), DATEADD(MOD(:I, 365) DAY TO DATE '2026-01-01'), 0, 0, :I * "
                    "10, :I * 1.9, "
                    ":I * 11.9, MOD(:I, 500), 1 + MOD(:I, 5)); I = I + 1; END END")
                .arg(g_headers));
        // The colon names are variables of the block, not parameters to bind. I = 3 gives kind 1
        // number 00001 and I = 6 gives kind 1 number 00002. LPAD cuts at five characters, so
        // beyond 299,997 headers the numbers would start to repeat within a kind.
        fill.executeRaw();
        // RawFetch reads through its own attachment, which sees these rows only once they are
        // committed.
        dm.TR_VORTA.commit();
        auto& es = dm.ENTET_SORTIES();
        // The kind and the two dates must stay equal to the values RawFetch writes in its input
        // message, or the two sides would read different rows. The fill spreads dates over days 0
        // to 364 of 2026, so the period excludes none.
        es.setParam("NATURE_SORTIE", 1);
        es.setParam("D1", QDate(2026, 1, 1));
        es.setParam("D2", QDate(2026, 12, 31));
        es.setPacketSize(kFirstRows);
    }
};

Setup* g_setup = nullptr;

// Closing first makes each call pay for a new open. The count check stops the program if the open
// brought more or fewer rows than one packet, since the time would then no longer compare with the
// raw fetch.
void datasetFirstRows()
{
    auto& es = g_setup->dm.ENTET_SORTIES();
    es.close();
    es.open();
    if (es.recordCount() != kFirstRows)
        std::abort();
}

// The same statement and rows, no dataset: prepare once, open the cursor, fetch 100 raw messages.
struct RawFetch
{
    // These three members are initialised in declaration order and each needs the one before it,
    // so they must not be reordered.
    IMaster* master = fb_get_master_interface();
    IStatus* st = master->getStatus();
    // This wrapper throws when a Firebird call fails, which is why no call below tests the status.
    ThrowStatusWrapper status{st};
    IAttachment* att = nullptr;
    ITransaction* tra = nullptr;
    IStatement* stmt = nullptr;
    IMessageMetadata* inMeta = nullptr;
    IMessageMetadata* outMeta = nullptr;
    std::vector<unsigned char> in, out;

    // Everything that happens once is done here: attach, start the transaction, prepare, build the
    // input message. firstRows() is then left with the cursor and the fetches alone.
    explicit RawFetch(const QString& path)
    {
        IProvider* prov = master->getDispatcher();
        IXpbBuilder* dpb = master->getUtilInterface()->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&status, isc_dpb_user_name, "SYSDBA");
        dpb->insertString(&status, isc_dpb_lc_ctype, "UTF8");
        att = prov->attachDatabase(&status, path.toUtf8().constData(), dpb->getBufferLength(&status),
                                   dpb->getBuffer(&status));
        dpb->dispose();
        prov->release();
        IXpbBuilder* tpb = master->getUtilInterface()->getXpbBuilder(&status, IXpbBuilder::TPB, nullptr, 0);
        // Read committed with record versions reads the last committed version of a row instead of
        // stopping at one that another transaction is changing.
        tpb->insertTag(&status, isc_tpb_read_committed);
        tpb->insertTag(&status, isc_tpb_rec_version);
        tpb->insertTag(&status, isc_tpb_nowait);
        tra = att->startTransaction(&status, tpb->getBufferLength(&status), tpb->getBuffer(&status));
        tpb->dispose();
        stmt = att->prepare(&status, tra, 0, kSelect, 3, IStatement::PREPARE_PREFETCH_METADATA);
        IMetadataBuilder* b = stmt->getInputMetadata(&status)->getBuilder(&status);
        // The parameters are redeclared with the C types written below, so the engine converts
        // them to the column types. The + 1 is Firebird's mark for a nullable type.
        b->setType(&status, 0, SQL_LONG + 1);
        b->setLength(&status, 0, sizeof(ISC_LONG));
        b->setScale(&status, 0, 0);
        b->setType(&status, 1, SQL_TYPE_DATE + 1);
        b->setLength(&status, 1, sizeof(ISC_DATE));
        b->setType(&status, 2, SQL_TYPE_DATE + 1);
        b->setLength(&status, 2, sizeof(ISC_DATE));
        inMeta = b->getMetadata(&status);
        b->release();
        // Length and offsets must come from the rebuilt metadata, as the new types change the
        // layout of the message.
        in.assign(inMeta->getMessageLength(&status), 0);
        IUtil* util = master->getUtilInterface();
        *reinterpret_cast<ISC_LONG*>(&in[inMeta->getOffset(&status, 0)]) = 1;
        *reinterpret_cast<ISC_DATE*>(&in[inMeta->getOffset(&status, 1)]) = util->encodeDate(2026, 1, 1);
        *reinterpret_cast<ISC_DATE*>(&in[inMeta->getOffset(&status, 2)]) = util->encodeDate(2026, 12, 31);
        // A null indicator of 0 says the value is present; -1 would send NULL.
        for (unsigned i = 0; i < 3; ++i)
            *reinterpret_cast<short*>(&in[inMeta->getNullOffset(&status, i)]) = 0;
        outMeta = stmt->getOutputMetadata(&status);
        out.assign(outMeta->getMessageLength(&status), 0);
    }
    void firstRows()
    {
        IResultSet* rs = stmt->openCursor(&status, tra, inMeta, in.data(), outMeta, 0);
        int n = 0;
        // Each fetch overwrites the same buffer and no column is decoded, so the time is that of
        // the client and the engine alone. Any result other than OK, such as the end of the rows,
        // ends the loop.
        while (n < kFirstRows && rs->fetchNext(&status, out.data()) == IStatus::RESULT_OK)
            ++n;
        rs->close(&status);
        if (n != kFirstRows)
            std::abort();
    }
    // The statement goes before its transaction and the transaction before the attachment. The
    // status object goes last because every call above it reports through it.
    ~RawFetch()
    {
        outMeta->release();
        inMeta->release();
        stmt->free(&status);
        tra->commit(&status);
        att->detach(&status);
        st->dispose();
    }
};

RawFetch* g_raw = nullptr;

void BM_DatasetFirst100(benchmark::State& state)
{
    for (auto _ : state)
        datasetFirstRows();
}

void BM_RawFetchFirst100(benchmark::State& state)
{
    for (auto _ : state)
        g_raw->firstRows();
}

// Times the n calls as one block and divides, so the clock is read twice whatever n is. n must be
// above zero.
template <typename F> double averageMs(F&& f, int n)
{
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i)
        f();
    auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(t1 - t0).count() / n;
}

} // namespace

int main(int argc, char** argv)
{
    // Taken before the benchmark library reads the arguments, because one it does not recognise
    // ends the program.
    if (tiny::takeFlag(argc, argv)) {
        g_headers = 1000;
        g_rounds = g_runsPerRound = 1;
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::printf("Filling a company database with %d sales headers...\n", g_headers);
    Setup setup;
    g_setup = &setup;
    // Needs the finished Setup, as it attaches to that file and prepares against its tables.
    // Declared later, it is also destroyed first.
    RawFetch raw(setup.path);
    g_raw = &raw;
    benchmark::RegisterBenchmark("dataset ENTET_SORTIES: open + first 100 rows", BM_DatasetFirst100)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("raw Firebird fetch: first 100 rows", BM_RawFetchFirst100)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    // One more side-by-side measure, interleaved so both see the same cache state.
    double ds = 0, rw = 0;
    for (int round = 0; round < g_rounds; ++round) {
        // ds and rw add up one average per round, hence the division by g_rounds when printing.
        // The ratio needs none, since the divisor cancels: sums of 10 and 5 over 5 rounds print
        // 2.00 ms, 1.00 ms and 2.00.
        ds += averageMs(datasetFirstRows, g_runsPerRound);
        rw += averageMs([] { g_raw->firstRows(); }, g_runsPerRound);
    }
    std::printf("first %d rows of %d headers: dataset %.2f ms, raw fetch %.2f ms, ratio %.2f\n", kFirstRows,
                g_headers, ds / g_rounds, rw / g_rounds, ds / rw);
    benchmark::Shutdown();
    return 0;
}
