/*
 * Runs the register and NIF batches from a source workbook on disk to the finished result, then
 * checks the cells, log lines, progress and files they leave. A test writes its source into a
 * temporary folder, hands the batch a lookup function that asks a fake portal or page, and reads
 * the output back through a new reader. The batch reports through BatchHooks, which the tests also
 * use to stop a run or make it fail. The later tests guard the output file itself: what it keeps
 * of the source, and what remains of an earlier result when a run fails.
 */
#include "core/excel/workbook_reader.h"
#include "core/excel/workbook_writer.h"
#include "core/testing/user_workbook.h"
#include "core/testing/write_limits.h"
#include "registry/cnrc_result.h"
#include "registry/proof_capture.h"
#include "registry/tests/fake_portal.h"
#include "registry/workbook_batch.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vorta;
using namespace vorta::registry;
using namespace vorta::registry::testing;

namespace {

// Headings in row 3, data from row 4; a title in row 1 when given, else the used range starts at row 3.
QString writeSource(const QString& path, const QStringList& headings, const QList<QStringList>& rows,
                    const QString& title = QStringLiteral("Liste des tiers a verifier"))
{
    excel::WorkbookWriter w(path, QStringLiteral("Clients"));
    w.writeText(0, 0, title);
    // The writer counts from 0, so index 2 is Excel row 3 and the data loop below starts at row 4.
    for (int c = 0; c < headings.size(); ++c)
        w.writeText(2, c, headings[c]);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            w.writeText(3 + r, c, rows[r][c]);
    // The batch opens the file by its path, so it has to be complete on disk before the path is
    // returned.
    w.close();
    return path;
}

// Takes Excel's own numbering from 1, the one used in the log lines: cell(s, 4, 8) is H4.
QString cell(const excel::Sheet& s, int row, int column)
{
    return s.cell(row - 1, column - 1).toString();
}

} // namespace

TEST(RcWorkbookBatch, FiveRowsAgainstThePortalFillTheResultColumns)
{
    // The search function below captures both by reference, so they have to outlive the run.
    FakePortal portal;
    PortalClient client;
    QTemporaryDir dir;
    // N° R.C. in column F (the default 6), N.I.F. in column B, the used range ending at column G.
    const QString source =
        writeSource(dir.filePath("tiers.xlsx"),
                    {"Code", "N.I.F.", "Nom", "Ville", "Tel", QString::fromUtf8("N° R.C."), "Note"},
                    {{"C1", "000116012345678 00000", "Atlas", "Alger", "", "16 B 0123456", "a"},
                     {"C2", "", "Saidi", "Bechar", "", "08A1842660", "b"},
                     {"C3", "", "Inconnu", "", "", "16B7654321", "c"},
                     {"C4", "", "Mal saisi", "", "", "XYZ", "d"},
                     {"C5", "", "Sans RC", "", "", "", "e"}});
    RcBatchOptions o;
    o.source = source;
    QString output;
    // The check returns an error or nothing, and fills in an output path left blank: the source's
    // name plus _cnrc_resultat, in the same folder.
    ASSERT_FALSE(checkRcBatchPaths(source, output));
    EXPECT_EQ(output, dir.filePath("tiers_cnrc_resultat.xlsx"));
    o.output = output;
    o.delayMs = 400;
    // A fixed day, because it names the folder of the proofs.
    o.today = QDate(2025, 3, 14);
    // May come back empty on a machine without a browser; the end of the test allows for both.
    o.capture.browser = findHeadlessBrowser();
    QStringList log;
    QList<int> progress, pauses;
    BatchHooks hooks;
    hooks.log = [&](const QString& l) { log << l; };
    hooks.progress = [&](int done, int) { progress << done; };
    // Records the delay instead of waiting for it.
    hooks.pause = [&](int ms) { pauses << ms; };
    processRcWorkbook(
        o, WilayaAliases(),
        [&](const QString& rc) {
            return client.searchByRc(portal.loginUrl(), FakePortal::kUser, FakePortal::kPassword, rc);
        },
        hooks);

    // The reader is a temporary that ends with this statement, so the sheet is copied out of it.
    const excel::Sheet s = *excel::WorkbookReader(output).sheet(0);
    EXPECT_EQ(s.name, "Clients");
    EXPECT_EQ(cell(s, 1, 1), "Liste des tiers a verifier");
    // Eleven headings from column 8, the first one right of the used range: H to R.
    const QStringList headings{"nom_cnrc",        "adresse_cnrc", "nif_cnrc",       "rc_normaliser",
                               "rc_cnrc",         "CNRC_TROUVE",  "CNRC_TYPE",      "CNRC_ETAT",
                               "nif15_identique", "email_cnrc",   "preuve_cnrc_png"};
    for (int i = 0; i < headings.size(); ++i)
        EXPECT_EQ(cell(s, 3, 8 + i), headings[i]);
    // Row 4 loses the blanks in its number, and its NIF of 20 digits still agrees with the
    // portal's 15. Row 5 has no NIF to compare, so that cell stays empty. Row 6 is well formed but
    // unknown: the normalized number is given, with NON. Row 7 cannot be read as a number and gets
    // NON alone. Row 8 has no number and gets nothing, not even NON.
    struct Expected
    {
        int row;
        QStringList values; // columns H to Q (the proof path apart)
    } expected[] = {
        {4,
         {"SARL ATLAS & FILS", "12 RUE DES FRERES, ALGER CENTRE/ALGER", "000116012345678", "16B0123456",
          "16B0123456", "OUI", "Personnes Morales", "Actif", "OUI", "contact@atlas.dz"}},
        {5,
         {"SAIDI Amina", QString::fromUtf8("Cité 5 Juillet, BECHAR/BECHAR"), "", "08A1842660", "08A1842660",
          "OUI", "Personnes Physiques", "Actif", "", ""}},
        {6, {"", "", "", "16B7654321", "", "NON", "", "", "", ""}},
        {7, {"", "", "", "", "", "NON", "", "", "", ""}},
        {8, {"", "", "", "", "", "", "", "", "", ""}},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.row);
        EXPECT_EQ(cell(s, e.row, 1), QString("C%1").arg(e.row - 3)); // the source's cells are kept
        // The notes run from a in row 4 to e in row 8, so row 6 must show 'a' + 2, which is c.
        EXPECT_EQ(cell(s, e.row, 7), QString(QChar('a' + e.row - 4)));
        for (int i = 0; i < e.values.size(); ++i)
            EXPECT_EQ(cell(s, e.row, 8 + i), e.values[i]) << headings[i].toStdString();
    }
    // The default column is logged as a manual one, since the batch did not have to search for it.
    EXPECT_TRUE(log.contains("Colonne RC saisie manuellement: 6."));
    EXPECT_TRUE(log.contains("En-tete RC detecte en ligne 3 dans la colonne manuelle."));
    EXPECT_TRUE(log.contains("Colonne NIF detectee en colonne 2."));
    EXPECT_TRUE(log.contains("Traitement de 5 lignes."));
    EXPECT_TRUE(log.contains(QString::fromUtf8("CNRC: Aucun résultat ne correspond à votre recherche")));
    // Only the start of the line is checked; the reason after the arrow is left open.
    EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                            [](const QString& l) { return l.startsWith("Ligne 7: XYZ -> "); }));
    // Four pauses for five rows: the unreadable XYZ still counts as a row with a number.
    EXPECT_EQ(pauses, QList<int>({400, 400, 400, 400})); // no pause for the row without a number
    // A 0 before the first row, one call after each row, and a closing call that repeats the
    // total.
    EXPECT_EQ(progress, QList<int>({0, 1, 2, 3, 4, 5, 5}));

    // The proofs of the found rows, in the dated folder beside the result.
    const QString folder = dir.filePath("tiers_cnrc_resultat_preuves_cnrc/2025-03-14");
    // The folder is there even when no browser could put a picture in it.
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // Row 6 was not found at the portal, so it has no proof with or without a browser.
    EXPECT_TRUE(cell(s, 6, 18).isEmpty());
    if (o.capture.browser.isEmpty())
        return; // without a browser the proof column stays empty and the run completes
    // The file name joins the sheet row and the normalized number, so two rows with the same
    // number do not share a file.
    const QString png = QDir(folder).filePath("ligne_4_16B0123456.png");
    EXPECT_EQ(cell(s, 4, 18), png);
    EXPECT_TRUE(fileHasContent(png));
}

TEST(RcWorkbookBatch, InputsAndFatalErrorsStopBeforeAnyLookup)
{
    QTemporaryDir dir;
    const QString source =
        writeSource(dir.filePath("a.xlsx"), {"Code", "Nom", "RC"}, {{"1", "x", "16B0123456"}});
    // The file must exist, or the case below would end at "introuvable" before its extension is
    // looked at.
    QFile(dir.filePath("b.txt")).open(QIODevice::WriteOnly);
    struct PathCase
    {
        QString source, output;
        const char* message; // empty: accepted
        QString completed;
    } paths[] = {
        {"", "", "Choisis le fichier Excel source.", ""},
        {dir.filePath("none.xlsx"), "", "Le fichier Excel source est introuvable.", ""},
        {dir.filePath("b.txt"), "", "Le fichier source doit etre un classeur Excel .xls ou .xlsx.", ""},
        {source, dir.filePath("out.xls"), "Le fichier de sortie doit avoir l'extension .xlsx.", ""},
        {source, dir.filePath("A.XLSX"), "Le fichier de sortie doit etre different du fichier source.", ""},
        {source, dir.filePath("out"), "", dir.filePath("out.xlsx")},
    };
    for (const PathCase& c : paths) {
        SCOPED_TRACE(c.message);
        // A copy, because the check writes the completed path into its argument.
        QString output = c.output;
        const auto error = checkRcBatchPaths(c.source, output);
        // A null QString equals an empty one, so an accepted case matches its empty message.
        EXPECT_EQ(error ? error->message : QString(), QString(c.message));
        if (!error) {
            EXPECT_EQ(output, c.completed);
        }
    }

    // No heading found, a column outside the used range: the run ends, nothing is searched.
    struct RunCase
    {
        // Column 0 asks the batch to search the headings, and the bare "RC" of this source is not
        // enough for it. A number given by hand is held against the used range, here columns 1 to
        // 3.
        int rcColumn, wilayaColumn;
        const char* message;
    } runs[] = {
        {0, 0, "Impossible de trouver la colonne N-RC dans la feuille 1."},
        {6, 0, "La colonne RC saisie (6) est hors de la zone utilisee Excel (1 a 3)."},
        {3, 8, "La colonne Wilaya/Adresse saisie (8) est hors de la zone utilisee Excel (1 a 3)."},
    };
    for (const RunCase& c : runs) {
        SCOPED_TRACE(c.message);
        RcBatchOptions o;
        o.source = source;
        o.output = dir.filePath("out.xlsx");
        o.rcColumn = c.rcColumn;
        o.wilayaColumn = c.wilayaColumn;
        o.today = QDate(2025, 1, 2);
        try {
            // The return type is spelled out because the braces in the return statement do not
            // give the lambda one.
            processRcWorkbook(o, WilayaAliases(),
                              [](const QString&) -> PortalSearchResult {
                                  // A lookup made before the columns are settled fails the test.
                                  ADD_FAILURE() << "searched";
                                  return {};
                              },
                              {});
            ADD_FAILURE() << "the run went on";
        } catch (const RegistryError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
        // Holds for the three runs in turn, as they share one output path and none may create it.
        EXPECT_FALSE(QFileInfo::exists(o.output));
    }
}

TEST(NifWorkbookBatch, LooksUpEachRowAndCompletesWithoutABrowser)
{
    FakeNifPage page;
    QTemporaryDir dir;
    // The data fills rows 4 to 7 and columns A and B, so the results start in column C.
    const QString source =
        writeSource(dir.filePath("nif.xlsx"), {"Nom", "Id. fiscal"},
                    {{"Atlas", "000116012345678"}, {"Vide", ""}, {"Inconnu", "999"}, {"Faux", "12ab"}}, {});
    NifBatchOptions o;
    o.source = source;
    o.output = dir.filePath("nif_nif.xlsx");
    o.delayMs = 0;
    // Proofs are asked for although no browser is set: each one that fails must cost a log line,
    // not the run.
    o.proofs = true;
    o.today = QDate(2025, 3, 14);
    o.capture.browser.clear(); // no browser on this machine, as far as the run knows
    QStringList log;
    BatchHooks hooks;
    hooks.log = [&](const QString& l) { log << l; };
    // Turns true once row 6 has been logged. That row is still finished, and the run stops before
    // row 7.
    hooks.cancelled = [&] { return log.contains("Ligne 6: 999"); };
    NifServiceOptions service;
    service.address = page.url();
    processNifWorkbook(
        o, [&](const QString& nif) { return lookupDgiNif(nif, service); }, hooks);

    const excel::Sheet s = *excel::WorkbookReader(o.output).sheet(0);
    const QStringList headings{"DGI_NIF_TROUVE", "NIF_NORMALISE", "NOM_DGI", "DGI_MESSAGE", "PREUVE_DGI_PNG"};
    for (int i = 0; i < headings.size(); ++i)
        EXPECT_EQ(cell(s, 3, 3 + i), headings[i]);
    EXPECT_EQ(cell(s, 4, 3), "OUI");
    EXPECT_EQ(cell(s, 4, 4), "000116012345678");
    EXPECT_EQ(cell(s, 4, 5), "SARL ATLAS & FILS");
    // The proof column stays empty, and the reason is found in the log instead.
    EXPECT_EQ(cell(s, 4, 7), "");
    EXPECT_EQ(cell(s, 5, 3), ""); // no NIF, no result
    EXPECT_EQ(cell(s, 6, 3), "NON");
    EXPECT_EQ(cell(s, 6, 6), "NIF introuvable ou reponse DGI non reconnue.");
    EXPECT_EQ(cell(s, 7, 3), ""); // the run was stopped before it: copied as it was
    EXPECT_EQ(cell(s, 7, 2), "12ab");
    // Names the first row not handled, 7, and the count done: three of the four rows.
    EXPECT_TRUE(log.contains("Traitement interrompu par l'utilisateur a la ligne 7 (3 / 4)."));
    EXPECT_TRUE(log.contains(
        "Preuve DGI ignoree ligne 4: Capture DGI impossible: Microsoft Edge ou Google Chrome est "
        "introuvable."));
    // A run stopped by the user still writes its result and closes the log in the usual way.
    EXPECT_TRUE(log.last().startsWith("Termine: "));
}

TEST(WorkbookBatchText, SafeNamesColumnsNifsAndRegisterNumbers)
{
    struct Named
    {
        const char* text;
        const char* fallback;
        // A slash becomes an underscore, and one followed by a blank still gives only one. Quotes,
        // angle brackets, bars and stars vanish without a trace. When nothing is left, as with
        // three accented letters, the fallback is used.
        const char* safe;
    } names[] = {
        {"16B0123456/31-02", "RC", "16B0123456_31-02"}, {"éèà", "RC", "RC"},
        {"16B/ 0123456", "RC", "16B_0123456"},          {"a\"b<c>|d*", "NIF", "abcd"},
        {"../../etc/passwd", "RC", "_etc_passwd"},
    };
    for (const Named& n : names)
        EXPECT_EQ(safeFileNamePart(QString::fromUtf8(n.text), n.fallback), n.safe) << n.text;
    // The name is cut at 80 characters.
    EXPECT_EQ(safeFileNamePart(QString(200, 'A'), "RC").size(), 80);

    // Letters count in base 26 from A = 1, so AB is 1 * 26 + 2 = 28. Plain numbers are accepted
    // too, and 0 is the answer for what names no column, a mix such as E5 included.
    const std::pair<const char*, int> columns[] = {{"E", 5}, {"e", 5},  {" 5 ", 5}, {"AB", 28},
                                                   {"0", 0}, {"-3", 0}, {"E5", 0}};
    for (const auto& [text, n] : columns)
        EXPECT_EQ(columnNumber(text), n) << text;

    // Only the first 15 digits count, with blanks removed: the 20-digit number agrees with its own
    // start. A number of 14 digits or the word null leaves nothing to compare, so the answer is
    // empty and not NON.
    const std::tuple<const char*, const char*, const char*> nifs[] = {
        {"000116012345678", "00011601234567800000", "OUI"},
        {"000 116 012 345 678", "000116012345678", "OUI"},
        {"00011601234567", "000116012345678", ""},
        {"000116012345679", "000116012345678", "NON"},
        {"000116012345678", "null", ""},
    };
    for (const auto& [a, b, r] : nifs)
        EXPECT_EQ(compareNif15(a, b), r) << a << " " << b;

    // Two groups after the number are joined with a slash and a dash, so "01 02" becomes /01-02.
    // Letters are raised to capitals, and a form already punctuated is kept.
    const std::pair<const char*, const char*> rcs[] = {{"16 B 0123456 01 02", "16B0123456/01-02"},
                                                       {"16B0123456-02", "16B0123456-02"},
                                                       {"16b0123456/31-02", "16B0123456/31-02"},
                                                       {" 08a1842660 ", "08A1842660"}};
    for (const auto& [in, out] : rcs)
        EXPECT_EQ(rcBatchResultForm(in), out) << in;
}

TEST(WorkbookBatchText, ResultReadingOfAnswers)
{
    auto read = [](const char* json) { return readCnrcResult(QJsonDocument::fromJson(json).object()); };
    const CnrcResultValues none =
        read(R"({"success":false,"no_result_message":"Aucun resultat trouve pour ce RC."})");
    // The portal's own message goes into the log line; an answer without one gets the default
    // sentence checked below.
    EXPECT_EQ(none.found, "NON");
    EXPECT_EQ(none.logLine, "CNRC: Aucun resultat trouve pour ce RC.");
    EXPECT_EQ(read(R"({"success":false})").logLine, "CNRC: Pas de resultat exploitable detecte pour ce RC.");

    // The first answer gives success as the text TRUE, which counts as true. In the second, suffix
    // 00 makes the head office come first; its address already contains alger, so ALGER is not
    // added again, and the name comes from the search result. The last has no normalized part: its
    // name is put together from nom and prenom, and the commune alone serves as address.
    struct Case
    {
        const char* json;
        const char* name;
        const char* address;
        const char* nif;
    } cases[] = {
        // A secondary establishment takes its own premises first; the commune is added once.
        {R"({"success":"TRUE","normalized":{"entity":{"rc":"16B0123456/31-02","legal_name":"SPA X"},
            "commercial_location":{"address":"ZONE 4","commune_wilaya":"ORAN"}},
            "detail":{"siege_social":{"adresse":"1 RUE A","commune_wilaya_inscription":"ALGER"},
            "information_societe":{"nif":"null"}}})",
         "SPA X", "ZONE 4, ORAN", ""},
        {R"({"success":true,"normalized":{"entity":{"rc":"16B0123456/31-00"},
            "commercial_location":{"address":"ZONE 4","commune_wilaya":"ORAN"}},
            "search_result":{"raison_sociale_nom_commercial":"EURL Y"},
            "detail":{"si_ge_social":{"adresse":"1 rue a, alger","commune_wilaya_inscription":"ALGER"},
            "information_soci_t":{"nif":"-"},"informations_commercant":{"nif":"1234"}}})",
         "EURL Y", "1 rue a, alger", ""}, // the first NIF given is "-": none
        {R"({"success":true,"detail":{"informations_commercant":{"nom":"SAIDI","prenom":"Amina"},
            "siege_social":{"commune_wilaya_inscription":"BECHAR"}}})",
         "SAIDI Amina", "BECHAR", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const CnrcResultValues v = read(c.json);
        EXPECT_EQ(v.found, "OUI");
        EXPECT_EQ(v.name, c.name);
        EXPECT_EQ(v.address, c.address);
        EXPECT_EQ(v.nif, c.nif);
    }
}

namespace {

// One NIF run with its own page, folder, options and log. The constructor only writes the source,
// so a test can change the options and hooks before calling run. The log hook points back at this
// object, which therefore has to stay where it was built. The folder is deleted with the object,
// so another run may write to its paths only while it lives.
struct NifRun
{
    FakeNifPage page;
    QTemporaryDir dir;
    NifBatchOptions o;
    QStringList log;
    BatchHooks hooks;
    explicit NifRun(const QList<QStringList>& rows, const QStringList& headings = {"Nom", "NIF"})
    {
        o.source = writeSource(dir.filePath("nif.xlsx"), headings, rows, {});
        o.output = dir.filePath("nif_resultat.xlsx");
        o.delayMs = 1;
        hooks.log = [this](const QString& l) { log << l; };
    }
    void run()
    {
        NifServiceOptions service;
        service.address = page.url();
        // The page's address is passed with each lookup, so the requests go to this object's page.
        processNifWorkbook(
            o, [&](const QString& nif) { return lookupDgiNif(nif, service); }, hooks);
    }
    // Reads the file again at each call, so it shows what is on disk now, even after another run
    // has written to the same path.
    excel::Sheet result() const { return *excel::WorkbookReader(o.output).sheet(0); }
};

} // namespace

// A name longer than a cell can hold leaves its row out with a note; the rows after it are looked up.
TEST(WorkbookBatchOutput, ARowTheWorkbookCannotHoldIsLeftOutWithANote)
{
    // For 444 the page answers with a name too long for a cell. It would go to E4, the NOM_DGI
    // column.
    NifRun run(QList<QStringList>{{"Long", "444"}, {"Atlas", "000116012345678"}});
    run.run();
    const excel::Sheet s = run.result();
    EXPECT_EQ(cell(s, 4, 1), "Long"); // the row's own cells are the user's: they stay
    EXPECT_EQ(cell(s, 4, 3), "");     // its results are left out whole
    EXPECT_EQ(cell(s, 4, 4), "");
    EXPECT_EQ(cell(s, 5, 1), "Atlas");
    // The row after the rejected one is written in its usual place, with no shift upwards.
    EXPECT_EQ(cell(s, 5, 5), "SARL ATLAS & FILS");
    EXPECT_TRUE(run.log.contains(
        "Ligne 4 ignoree dans le resultat: le texte de la cellule E4 depasse 32767 caracteres."))
        << run.log.join('\n').toStdString();
    EXPECT_TRUE(run.log.last().startsWith("Termine: "));
}

// A run that an error ends keeps the results it had: the rows done with them, the others copied.
TEST(WorkbookBatchOutput, ARunEndedByAnErrorKeepsItsResults)
{
    NifRun run(
        QList<QStringList>{{"Atlas", "000116012345678"}, {"Inconnu", "999"}, {"Apres", "000116012345678"}});
    // Throws at the first pause after row 5 has been logged, so rows 4 and 5 have results. Row 6
    // holds a number the page knows, so its empty result shows that it was not looked up.
    run.hooks.pause = [&](int) {
        if (run.log.contains("Ligne 5: 999"))
            throw std::runtime_error("fenetre fermee");
    };
    // The error is not swallowed: the result is saved and the same exception reaches the caller.
    EXPECT_THROW(run.run(), std::runtime_error);
    const excel::Sheet s = run.result();
    EXPECT_EQ(cell(s, 4, 3), "OUI");
    EXPECT_EQ(cell(s, 5, 3), "NON");
    EXPECT_EQ(cell(s, 6, 1), "Apres");
    EXPECT_EQ(cell(s, 6, 3), "");
    EXPECT_TRUE(run.log.contains("Traitement arrete par une erreur a la ligne 5. Les resultats obtenus sont "
                                 "enregistres; les lignes suivantes sont copiees sans resultat."));
}

// The result of an earlier run stays in place until a new one is complete.
TEST(WorkbookBatchOutput, AnEarlierResultStaysUntilTheNewOneIsComplete)
{
    NifRun earlier(QList<QStringList>{{"Atlas", "000116012345678"}});
    earlier.run();
    // Without this first result the checks below would prove nothing, so the test ends here if it
    // is absent.
    ASSERT_EQ(cell(earlier.result(), 4, 3), "OUI");
    NifRun failing(QList<QStringList>{{"Atlas", "000116012345678"}},
                   {"Nom", "Autre"}); // no NIF column: the run cannot start
    // The failing run reads the source in its own folder and aims only its output at the earlier
    // result.
    failing.o.output = earlier.o.output;
    EXPECT_THROW(failing.run(), RegistryError);
    EXPECT_EQ(cell(earlier.result(), 4, 3), "OUI");

    RcBatchOptions rc;
    rc.source = earlier.o.source; // no register column
    rc.output = earlier.o.output;
    // Makes the batch search the headings; Nom and NIF hold no register number, so it fails before
    // any lookup.
    rc.rcColumn = 0;
    rc.today = QDate(2025, 3, 14);
    EXPECT_THROW(
        processRcWorkbook(rc, WilayaAliases(), [](const QString&) { return PortalSearchResult{}; }, {}),
        RegistryError);
    EXPECT_EQ(cell(earlier.result(), 4, 3), "OUI");
}

// The result is the user's own workbook with the results added: its sheets, styles, formulas,
// merges and widths are kept, and the result columns stand right of its used range.
TEST(WorkbookBatchOutput, TheResultIsACopyOfTheUsersWorkbook)
{
    QTemporaryDir dir;
    {
        FakePortal portal;
        PortalClient client;
        test::UserWorkbook look;
        // The headings land in row 3, so C1 is row 4 and C2 is row 5. Row 6 is one the helper
        // adds, with a formula.
        look.rows = {{"Code", "N.I.F.", "Nom", "Ville", "Tel", QString::fromUtf8("N° R.C."), "Note"},
                     {"C1", "000116012345678 00000", "Atlas", "Alger", "", "16 B 0123456", "a"},
                     {"C2", "", "Inconnu", "", "", "16B7654321", "b"}};
        RcBatchOptions o;
        o.source = dir.filePath("tiers.xlsx");
        test::writeUserWorkbook(o.source, look);
        o.output = dir.filePath("tiers_cnrc_resultat.xlsx");
        o.delayMs = 0;
        o.today = QDate(2025, 3, 14);
        processRcWorkbook(o, WilayaAliases(),
                          [&](const QString& rc) {
                              return client.searchByRc(portal.loginUrl(), FakePortal::kUser,
                                                       FakePortal::kPassword, rc);
                          },
                          {});
        // Compares the output with both the source file and the description it was written from.
        test::expectUserWorkbookKept(o.source, o.output, look);
        const excel::Sheet s = *excel::WorkbookReader(o.output).sheet(0);
        EXPECT_EQ(cell(s, 3, 8), "nom_cnrc"); // H, right of the used range A:G
        EXPECT_EQ(cell(s, 3, 18), "preuve_cnrc_png");
        EXPECT_EQ(cell(s, 4, 8), "SARL ATLAS & FILS");
        EXPECT_EQ(cell(s, 4, 11), "16B0123456");
        EXPECT_EQ(cell(s, 4, 13), "OUI");
        EXPECT_EQ(cell(s, 4, 16), "OUI");
        EXPECT_EQ(cell(s, 5, 13), "NON");
        EXPECT_EQ(cell(s, 6, 13), ""); // the formula's row has no register number
        // The portal's NIF, both register numbers and the proof's path are stored as texts.
        for (const char* text : {"J4", "K4", "L4", "R4", "J5", "R6"})
            EXPECT_TRUE(test::hasTextFormat(o.output, text)) << text;
        // The name, the OUI flag and the heading of a text column keep the general treatment.
        for (const char* plain : {"H4", "M4", "J3"})
            EXPECT_FALSE(test::hasTextFormat(o.output, plain)) << plain;
    }
    {
        FakeNifPage page;
        test::UserWorkbook look;
        // Puts the headings in row 1, so the results have to follow them there: C1 to G1, with
        // data from row 2.
        look.firstRow = 0;
        look.rows = {{"Nom", "NIF"}, {"Atlas", "000116012345678"}, {"Inconnu", "999"}};
        NifBatchOptions o;
        o.source = dir.filePath("nif.xlsx");
        test::writeUserWorkbook(o.source, look);
        o.output = dir.filePath("nif_nif.xlsx");
        o.delayMs = 0;
        NifServiceOptions service;
        service.address = page.url();
        // The hooks may be left out altogether; the run then reports to nobody.
        processNifWorkbook(o, [&](const QString& nif) { return lookupDgiNif(nif, service); }, {});
        test::expectUserWorkbookKept(o.source, o.output, look);
        const excel::Sheet s = *excel::WorkbookReader(o.output).sheet(0);
        EXPECT_EQ(cell(s, 1, 3), "DGI_NIF_TROUVE");
        EXPECT_EQ(cell(s, 1, 7), "PREUVE_DGI_PNG");
        EXPECT_EQ(cell(s, 2, 3), "OUI");
        EXPECT_EQ(cell(s, 2, 5), "SARL ATLAS & FILS");
        EXPECT_EQ(cell(s, 3, 3), "NON");
        // Unlike in the register batch, the headings are formatted as text here too, and so is the
        // OUI or NON column.
        for (const char* text : {"C1", "G1", "C2", "D2", "G3"})
            EXPECT_TRUE(test::hasTextFormat(o.output, text)) << text;
    }
}

// An .xls source needs LibreOffice to become the copy: without it the run is refused before any
// lookup, saying so, and writes nothing.
TEST(WorkbookBatchOutput, AnXlsSourceWithoutLibreOfficeIsRefused)
{
    QTemporaryDir dir;
    NifBatchOptions o;
    o.source = dir.filePath("nif.xls");
    // A real .xls file from the source tree, found through an environment variable; if the copy
    // fails, the test stops here.
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("VORTA_SOURCE_DIR") +
                                QStringLiteral("/sales/proformas/tests/data/proforma_libreoffice.xls"),
                            o.source));
    o.output = dir.filePath("nif_resultat.xlsx");
    // Set here so that the outcome does not depend on whether this machine has LibreOffice.
    o.officeProgram = QString();
    try {
        processNifWorkbook(o,
                           [](const QString&) -> NifLookup {
                               ADD_FAILURE() << "looked up";
                               return {};
                           },
                           {});
        ADD_FAILURE() << "the run went on";
    } catch (const excel::ExcelError& e) {
        EXPECT_TRUE(e.message().contains("LibreOffice est nécessaire")) << e.message().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(o.output));
}

// A result that cannot be written whole (the disk refusing it) leaves the earlier result intact
// and no part of the new one.
TEST(WorkbookBatchOutput, AResultCutShortLeavesTheEarlierOne)
{
    NifRun earlier(QList<QStringList>{{"Atlas", "000116012345678"}});
    earlier.run();
    QFile before(earlier.o.output);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    // Kept in memory to compare byte for byte later, as equal cells alone would not show that the
    // file was left untouched.
    const QByteArray bytes = before.readAll();
    before.close();
    // Its source is written by the constructor, before the size limit is in force, so only the
    // result can hit it.
    NifRun again(QList<QStringList>{{"Inconnu", "999"}});
    again.o.output = earlier.o.output;
    {
        // Half the size of the earlier result is too little for a workbook of nearly the same
        // content. The limit ends with this block, ahead of the checks.
        const test::FileSizeLimit limit(rlim_t(bytes.size() / 2));
        EXPECT_THROW(again.run(), excel::ExcelError);
    }
    QFile after(earlier.o.output);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), bytes);
    // Hidden files are listed too, so a temporary file left beside the result would show up. Only
    // the source and the earlier result may remain.
    EXPECT_EQ(QDir(QFileInfo(earlier.o.output).path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"nif.xlsx", "nif_resultat.xlsx"}));
}
