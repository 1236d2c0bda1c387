/*
 * Turns a model of the print menu into a set of callbacks that PrintRun uses for the preview, the
 * printer or the PDF files. The callbacks read the header row that is current when they are
 * called, so one DocumentPrint can serve a selection of several proformas. For each document they
 * reopen lines and footer, compute the amount in words, set the pictures and bind the data
 * sources. The printed list does not use PrintRun: previewList runs its own report over the header
 * dataset and then puts the focus back.
 */
#include "sales/proformas/proforma_printer.h"

#include "core/dm/tdm.h"
#include "core/money/amount_in_words.h"
#include "core/report/company_pictures.h"
#include "core/report/data_source.h"
#include "core/report/dataset_source.h"
#include "core/report/report_runner.h"
#include "documents/document_data.h"
#include "documents/printing/page_setup.h"
#include "documents/printing/pdf_names.h"
#include "sales/printing/one_row_source.h"
#include "sales/proformas/rules/proforma_rules.h"

#include <QDir>
#include <QFileInfo>

namespace vorta::sales {

using data::Dataset;

namespace {

// Name of the layout object that models with headerSize must contain; documentPrint passes it on
// as requiredObject.
const QString kHeaderText = QStringLiteral("DataText12");

Dataset& headers(TDM& dm)
{
    return dm.ds(QStringLiteral("ENTET_PROFORMA"));
}

// Every source the proforma layouts read, for one proforma.
struct ProformaSources
{
    // The field functions added below capture this, so the object must stay at one address for its
    // whole life: copying or moving it would leave them reading the old one's extras. It is
    // therefore created in place by make_shared.
    ProformaSources(TDM& dm, const QVariant& id)
        : header(headers(dm)), lines(dm.ds(QStringLiteral("LIGNES_PROFORMA"))),
          footer(rules::PIED_PROFORMA(dm)), company(dm.DOSSIERS())
    {
        const Dataset& h = headers(dm);
        // Without a current row the value is null. Comparing a key with null matches nothing in
        // SQL, so customer, depot and payment then find no record.
        const auto value = [&](const char* f) {
            return h.recNo() >= 0 ? h.field(QLatin1String(f)).value() : QVariant();
        };
        customer = oneRow(dm.TR_VORTA, QStringLiteral("select * from CLIENTS where ID_CLIENT = :ID"),
                          value("ID_CLIENT"));
        depot =
            oneRow(dm.TR_VORTA, QStringLiteral("select * from MAGAZINS where ID_MAG = :ID"), value("ID_MAG"));
        payment = oneRow(dm.TR_VORTA, QStringLiteral("select * from REGLEMENTS where ID_REGLEMENT = :ID"),
                         value("ID_REGLEMENT"));
        // One query fetches the texts of all the proforma's lines, instead of one query for each
        // printed line. The left joins keep a line whose article or unit is absent, with nulls in
        // its place.
        db::Query q(dm.TR_VORTA,
                    QStringLiteral("select L.ID_L_PROF, A.REF, A.DESIGNATION, U.UNITE from LIGNES_PROFORMA L "
                                   "left join ARTICLES A on A.ID_ART = L.ID_ART "
                                   "left join UNITES U on U.ID_UNITE = L.ID_UNITE where L.ID_ENTET = :ID"));
        q.bind(QStringLiteral("ID"), id);
        q.open();
        // The key is ID_L_PROF and the list holds REF, DESIGNATION and UNITE in that order. The
        // loop below relies on it: i = 2 serves UNITE from the third value.
        while (q.next())
            extras.insert(q.value(0).toLongLong(), {q.value(1), q.value(2), q.value(3)});
        Dataset& l = dm.ds(QStringLiteral("LIGNES_PROFORMA"));
        for (int i = 0; i < 3; ++i) {
            static const char* const names[] = {"REF", "DESIGNATION", "UNITE"};
            // The index i is captured by value because the loop variable is gone when the report
            // asks for a cell; l refers to the TDM's dataset, which outlives this constructor.
            lines.addField(QLatin1String(names[i]), [this, &l, i](int row) -> QVariant {
                const data::Field* key = l.findField(QStringLiteral("ID_L_PROF"));
                // The row is matched by its line ID and not by its position, so the order of the
                // query's rows does not matter. A line unknown to extras, such as one stored after
                // the query ran, prints empty texts.
                const auto it =
                    key ? extras.constFind(l.valueAt(row, key->index()).toLongLong()) : extras.constEnd();
                return it == extras.constEnd() ? QVariant() : (*it)[i];
            });
        }
    }

    // The runner receives plain pointers to the members, under the dataset names used by the
    // layouts, so this object has to live until the report has run.
    void bind(report::ReportRunner& runner)
    {
        runner.bindSource(QStringLiteral("ENTET_PROFORMA"), &header);
        runner.bindSource(QStringLiteral("LIGNES_PROFORMA"), &lines);
        runner.bindSource(QStringLiteral("PIED_PROFORMA"), &footer);
        runner.bindSource(QStringLiteral("DOSSIERS"), &company);
        runner.bindSource(QStringLiteral("CLIENTS"), &customer);
        runner.bindSource(QStringLiteral("MAGAZINS"), &depot);
        runner.bindSource(QStringLiteral("REGLEMENTS"), &payment);
    }

    report::DatasetSource header, lines, footer, company;
    report::MemoryDataSource customer, depot, payment;
    QHash<qint64, QVariantList> extras;
};

} // namespace

// Values follow the struct's order: caption, handler, layout, headerSize, background. Where the
// last is left out, background stays false; only the letterhead model sets it. The vector is built
// once, so the returned reference remains valid.
const std::vector<ProformaPrintCommand>& proformaPrintCommands()
{
    static const std::vector<ProformaPrintCommand> commands = {
        {QStringLiteral("Facture proforma M1"), QStringLiteral("Lafacture1Click"),
         QStringLiteral("FACT_PROFORMA"), true},
        {QStringLiteral("Facture proforma M1.1"), QStringLiteral("FactureproformaM11Click"),
         QStringLiteral("FACT_PROF_1"), true},
        {QStringLiteral("Facture proforma M2"), QStringLiteral("FactureproformaM21Click"),
         QStringLiteral("FACT_PROF"), true},
        {QStringLiteral("Facture proforma M3"), QStringLiteral("FactureproformaM31Click"),
         QStringLiteral("FACT_PROF_AUTRES_TAXES"), true},
        {QStringLiteral("Facture proforma M4"), QStringLiteral("FactureproformaM41Click"),
         QStringLiteral("FACT_PROF_S_T_R"), true},
        {QStringLiteral("Proforma papier entête"), QStringLiteral("Proformapapierentte1Click"),
         QStringLiteral("PROF_ENTETE"), false, true},
        {QStringLiteral("Proforma sans logo"), QStringLiteral("Proformasanslogo1Click"),
         QStringLiteral("proforma_sl"), false},
        {QStringLiteral("Facture proforma détaillée 01"), QStringLiteral("Factureproformadtaille1Click"),
         QStringLiteral("PROFORMA_FULL_DESIGNATION"), true},
        {QStringLiteral("Facture proforma détaillée 02"), QStringLiteral("Factureproformadtaille021Click"),
         QStringLiteral("PROFORMA_F_D2"), false},
        {QStringLiteral("Facture proforma 01"), QStringLiteral("Facturederoute1Click"),
         QStringLiteral("FACT_ROUTE"), true},
        {QStringLiteral("Facture proforma 02"), QStringLiteral("Facturederoute021Click"),
         QStringLiteral("fact_route_2"), true},
        {QStringLiteral("Facture proforma 03"), QStringLiteral("Facturederoute031Click"),
         QStringLiteral("FACT_ROUTE_03"), true},
        {QStringLiteral("Facture proforma 04"), QStringLiteral("Facturederoute041Click"),
         QStringLiteral("FACT_ROUTE_04"), true},
        {QStringLiteral("Facture proforma 05"), QStringLiteral("Facturederoute051Click"),
         QStringLiteral("FACT_ROUTE_05"), true},
    };
    return commands;
}

ProformaPrinter::ProformaPrinter(TDM& dm, const report::ReportProject& project, QString archiveFolder,
                                 QString programFolder, UserInteraction& ui)
    : m_dm(dm), m_project(project), m_archiveFolder(std::move(archiveFolder)),
      m_programFolder(std::move(programFolder)), m_run(headers(dm), project, ui)
{
}

void ProformaPrinter::setPrinterOutput(PrinterOutput output)
{
    m_run.setPrinterOutput(std::move(output));
}

bool ProformaPrinter::hasCurrentDocument() const
{
    return m_run.hasCurrentDocument();
}

// Nothing is read from the database here; the work waits in the callbacks. They capture this, so
// the printer must outlive the DocumentPrint, and the ID is a function so that it gives the row
// current at the time of the call.
documents::DocumentPrint ProformaPrinter::documentPrint(const ProformaPrintCommand& command)
{
    const auto id = [this] { return headers(m_dm).field(QStringLiteral("ID_PROF")).value(); };
    documents::DocumentPrint print;
    print.layout = command.layout;
    if (command.headerSize)
        print.requiredObject = kHeaderText;
    // The list's lines pane shows the printed proforma's lines afterwards.
    print.openDocument = [this, id]() -> std::shared_ptr<void> {
        // Both datasets move to the proforma about to be printed, since a selection passes from
        // one header row to the next. There is nothing to undo afterwards, hence the empty
        // pointer.
        documents::reopenWith(rules::PIED_PROFORMA(m_dm), QStringLiteral("ID_PROF"), id());
        documents::reopenWith(m_dm.ds(QStringLiteral("LIGNES_PROFORMA")), QStringLiteral("ID_PROF"), id());
        return {};
    };
    print.parameters = [this] {
        documents::ReportParameters p;
        // The amount in words is worked out from TOTAL_FACTURE of the current header, so it
        // changes with each proforma of a selection.
        p.insert(QStringLiteral("LETTRE"),
                 convertir(headers(m_dm).field(QStringLiteral("TOTAL_FACTURE")).asMoney()));
        return p;
    };
    // The command is copied into the callback, because the reference given to documentPrint may no
    // longer be valid when the callback runs.
    print.prepare = [this, id, command](report::ReportRunner& runner) {
        documents::PageSetup setup;
        // Models without headerSize keep the default PageSetup, which is still applied to the
        // layout below.
        if (command.headerSize)
            setup.headerSize = documents::readPageSetup(m_dm).headerSize;
        // This hook runs after prepare has returned, so it holds its own copy of setup.
        runner.setBeforeRun([setup](report::Layout& layout) { documents::applyPageSetup(layout, setup); });
        const QString code = documents::companyCode(m_dm);
        report::setCompanyPictures(runner, m_archiveFolder, code);
        // With code 12 the picture sought is CLI12/fond1.jpg in the archive folder. An empty code,
        // or one that fileNamePart would alter, gives no path of its own, and the choice goes
        // straight to blanc.jpg.
        if (command.background) {
            // The letterhead paper's background: the company's "fond1.jpg", else the program's white
            // page; with neither the layout keeps its own picture.
            const QString own =
                documents::fileNamePart(code) == code && !code.isEmpty()
                    ? QDir(m_archiveFolder)
                          .filePath(QStringLiteral("CLI") + code + QStringLiteral("/fond1.jpg"))
                    : QString();
            const QString blank = QDir(m_programFolder).filePath(QStringLiteral("blanc.jpg"));
            if (!own.isEmpty() && QFileInfo::exists(own))
                runner.setPicture(QStringLiteral("fond"), own);
            else if (QFileInfo::exists(blank))
                runner.setPicture(QStringLiteral("fond"), blank);
        }
        // The sources are returned to the caller because the runner does not own them: holding
        // this pointer during the run keeps the bound members alive. The shared pointer to void
        // still destroys a ProformaSources.
        auto sources = std::make_shared<ProformaSources>(m_dm, id());
        sources->bind(runner);
        return std::shared_ptr<void>(sources);
    };
    print.pdfFileName = [this] {
        // Company code 12 and number 0007 give Proforma_12_0007.pdf. The two-argument form of arg
        // fills both places in one pass, so a percent mark in the first text is not taken for a
        // placeholder.
        return QStringLiteral("Proforma_%1_%2.pdf")
            .arg(documents::fileNamePart(documents::companyCode(m_dm)),
                 documents::fileNamePart(headers(m_dm).field(QStringLiteral("NUM_FACT")).asString()));
    };
    return print;
}

std::optional<report::Document> ProformaPrinter::previewCurrent(const ProformaPrintCommand& command)
{
    return m_run.previewCurrent(documentPrint(command));
}

int ProformaPrinter::printSelection(const ProformaPrintCommand& command, const QList<int>& rows)
{
    return m_run.printSelection(documentPrint(command), rows);
}

QStringList ProformaPrinter::pdfSelection(const ProformaPrintCommand& command, const QList<int>& rows,
                                          const QString& folder)
{
    return m_run.pdfSelection(documentPrint(command), rows, folder);
}

// A list that is not open gives no document at all, unlike an open one without rows, which goes
// through to the preview.
std::optional<report::Document> ProformaPrinter::previewList(const QString& du, const QString& au)
{
    Dataset& h = headers(m_dm);
    if (!h.isActive())
        return std::nullopt;
    // The report walks the same dataset as the screen's list, so the focused proforma is noted
    // here and located again after the preview.
    const QVariant current = documents::currentValue(h, QStringLiteral("ID_PROF"));
    report::ReportRunner runner(m_project);
    runner.setParameter(QStringLiteral("TITRE"), QStringLiteral("LISTE DES FACTURES PROFORMA"));
    runner.setParameter(QStringLiteral("DU"), du);
    runner.setParameter(QStringLiteral("AU"), au);
    report::setCompanyPictures(runner, m_archiveFolder, documents::companyCode(m_dm));
    report::DatasetSource list(h), company(m_dm.DOSSIERS());
    // The customer's name of each listed proforma.
    QHash<qint64, QString> names;
    {
        // Names are loaded once into a map rather than queried for each row. The braces end the
        // query before the report starts.
        db::Query q(m_dm.TR_VORTA, QStringLiteral("select ID_CLIENT, DENOMINATION from CLIENTS"));
        q.open();
        while (q.next())
            names.insert(q.value(0).toLongLong(), q.value(1).toString());
    }
    // The function refers to the local names and to h, which is sound because the preview
    // completes inside this method. A proforma without customer gives null; an ID missing from the
    // map gives an empty name.
    list.addField(QStringLiteral("DENOMINATION"), [&h, &names](int row) -> QVariant {
        // The value is taken at the row the report asks for, which need not be the dataset's
        // current one.
        const QVariant c = h.valueAt(row, h.field(QStringLiteral("ID_CLIENT")).index());
        return c.isNull() ? QVariant() : QVariant(names.value(c.toLongLong()));
    });
    runner.bindSource(QStringLiteral("ENTET_PROFORMA"), &list);
    runner.bindSource(QStringLiteral("DOSSIERS"), &company);
    report::Document doc = runner.preview(QStringLiteral("LISTE_PROFORMA"));
    // An empty list had no focused proforma, so there is nothing to return to.
    if (!current.isNull())
        h.locate(QStringLiteral("ID_PROF"), current);
    return doc;
}

} // namespace vorta::sales
