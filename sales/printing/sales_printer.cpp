/*
 * Turns a PrintCommand into a documents::DocumentPrint and hands it to m_run, which carries out
 * the preview, printer and PDF runs. documentPrint fills that object mostly with callbacks that
 * read the current record of ENTET_SORTIES when they are called, so one object can serve several
 * selected rows. LinesForDocument opens the lines and the VAT footer of one document and closes
 * them afterwards. DocumentSources presents those datasets to the layout by name, together with
 * the customer, depot and payment rows, and documentParameters supplies the named strings.
 */
#include "sales/printing/sales_printer.h"

#include "core/money/amount_in_words.h"
#include "core/report/data_source.h"
#include "core/report/dataset_source.h"
#include "core/report/qr_code.h"
#include "core/report/report_error.h"
#include "core/report/report_runner.h"
#include "documents/printing/page_setup.h"
#include "sales/printing/bl_prints.h"
#include "sales/printing/bl_sources.h"
#include "sales/printing/invoice_families.h"
#include "sales/printing/one_row_source.h"
#include "sales/printing/pied_vente.h"

namespace vorta::sales {

using report::ReportError;

namespace {

const QString kHeaderText = QStringLiteral("DataText12");

// What the lines print beside their own columns: the article's reference and Arabic name and the
// unit's and the quality's names, by line key.
struct LineExtras
{
    QString ref;
    QString designationAr;
    QString unite;
    QString qualite;
    QVariant expiry; // the expiry date of the line's lot (lot columns only)
};

// `lots`: also the expiry date of each line's lot, the earliest typed on the lines that brought the
// lot in (receipts other than purchase credit notes, and the opening stock), as the lot list shows it.
QHash<qint64, LineExtras> lineExtras(db::Transaction& tr, const QVariant& headerId, bool lots)
{
    // Fills the %1 after Q.QUALITE: with lots, two subselects read below as columns 5 and 6;
    // without, a single space that keeps QUALITE and "from" apart. "is distinct from 4" also keeps
    // receipts whose NATURE_ENTREE is NULL, which "<> 4" would drop.
    const QString expiry =
        lots ? QStringLiteral(
                   ", (select min(E.DATE_PEREMPTION) from ENTREES E where E.REF_ENTREE = S.REF_ENTREE "
                   "and E.ID_ARTICLE = S.ID_ARTICLE and E.STOCKER = 1 and E.NATURE_ENTREE is distinct from "
                   "4), "
                   "(select min(I.DATE_PEREMPTION) from INVENTAIRE I where I.REF_ENTREE = S.REF_ENTREE "
                   "and I.ID_ARTICLE = S.ID_ARTICLE) ")
             : QStringLiteral(" ");
    // The joins are left joins so that a line without an article, unit or quality still gives a
    // row; its missing names come out as empty strings.
    db::Query q(tr, QStringLiteral("select S.ID_SORTIE, A.REF, A.DESIGNATION_AR, U.UNITE, Q.QUALITE%1"
                                   "from SORTIES S "
                                   "left join ARTICLES A on A.ID_ART = S.ID_ARTICLE "
                                   "left join UNITES U on U.ID_UNITE = S.ID_UNITE "
                                   "left join QUALITES Q on Q.ID_QUALITE = S.ID_QUALITE "
                                   "where S.ID_ENTETE = :ID")
                        .arg(expiry));
    q.bind(QStringLiteral("ID"), headerId);
    q.open();
    QHash<qint64, LineExtras> out;
    while (q.next()) {
        LineExtras e{
            q.value(1).toString(), q.value(2).toString(), q.value(3).toString(), q.value(4).toString(), {}};
        if (lots) {
            const QVariant received = q.value(5), opening = q.value(6);
            // Takes the earlier of the two dates. Received 10 May and opening 1 March give 1
            // March; with no opening date the received one stays; with no received date the
            // opening one is taken, which may itself be NULL.
            e.expiry = received.isNull() || (!opening.isNull() && opening.toDate() < received.toDate())
                           ? opening
                           : received;
        }
        out.insert(q.value(0).toLongLong(), e);
    }
    return out;
}

// Every source the sales layouts read, for one document.
struct DocumentSources
{
    // The field callbacks capture `this`, and bind gives the runner the addresses of members. An
    // instance must therefore stay where it was built and outlive the run; copying it would leave
    // callbacks that read the old object.
    DocumentSources(TDM& dm, const QVariant& headerId, bool lots)
        : header(dm.ENTET_SORTIES()), lines(dm.SORTIES()), footer(PIED_VENTE(dm)), company(dm.DOSSIERS()),
          settings(dm.PARAMETRES())
    {
        const data::Dataset& h = dm.ENTET_SORTIES();
        // Without a current record the key is a null value, so the customer, depot and payment
        // sources hold no row. This lets a command that needs no document build its sources on an
        // empty list.
        const auto headerValue = [&](const char* field) {
            return h.recNo() >= 0 ? h.field(QLatin1String(field)).value() : QVariant();
        };
        customer = oneRow(dm.TR_VORTA, QStringLiteral("select * from CLIENTS where ID_CLIENT = :ID"),
                          headerValue("ID_CLIENT"));
        depot = oneRow(dm.TR_VORTA, QStringLiteral("select * from MAGAZINS where ID_MAG = :ID"),
                       headerValue("ID_MAGAZIN"));
        payment = oneRow(dm.TR_VORTA, QStringLiteral("select * from REGLEMENTS where ID_REGLEMENT = :ID"),
                         headerValue("ID_REGLEMENT"));
        // Read in one query for the whole document, so that each printed field below costs a hash
        // lookup and not a query per line.
        extras = lineExtras(dm.TR_VORTA, headerId, lots);

        data::Dataset& sorties = dm.SORTIES();
        // Makes the reader of one text member of LineExtras. It looks up the line key from the row
        // number at each call, and gives a null value when the lines have no ID_SORTIE column,
        // when the key is unknown or when the text is empty.
        const auto extra = [this, &sorties](QString LineExtras::*member) {
            return [this, &sorties, member](int row) -> QVariant {
                const data::Field* key = sorties.findField(QStringLiteral("ID_SORTIE"));
                if (!key)
                    return {};
                const auto it = extras.constFind(sorties.valueAt(row, key->index()).toLongLong());
                if (it == extras.constEnd() || ((*it).*member).isEmpty())
                    return {};
                return (*it).*member;
            };
        };
        lines.addField(QStringLiteral("REF"), extra(&LineExtras::ref));
        lines.addField(QStringLiteral("DESIGNATION_AR"), extra(&LineExtras::designationAr));
        lines.addField(QStringLiteral("UNITE"), extra(&LineExtras::unite));
        lines.addField(QStringLiteral("QUALITE"), extra(&LineExtras::qualite));
        // Added whether or not lots are asked for: without them the expiry was never filled and
        // the field reads as null, so a layout that names it still finds the field.
        lines.addField(QStringLiteral("DATE_PEREMPTION"), [this, &sorties](int row) -> QVariant {
            const data::Field* key = sorties.findField(QStringLiteral("ID_SORTIE"));
            const auto it =
                key ? extras.constFind(sorties.valueAt(row, key->index()).toLongLong()) : extras.constEnd();
            return it == extras.constEnd() ? QVariant() : (*it).expiry;
        });
    }

    void bind(report::ReportRunner& runner)
    {
        runner.bindSource(QStringLiteral("ENTET_SORTIES"), &header);
        runner.bindSource(QStringLiteral("SORTIES"), &lines);
        runner.bindSource(QStringLiteral("PIED_VENTE"), &footer);
        runner.bindSource(QStringLiteral("DOSSIERS"), &company);
        runner.bindSource(QStringLiteral("PARAMETRES"), &settings);
        runner.bindSource(QStringLiteral("CLIENTS"), &customer);
        runner.bindSource(QStringLiteral("MAGAZINS"), &depot);
        runner.bindSource(QStringLiteral("REGLEMENTS"), &payment);
    }

    report::DatasetSource header, lines, footer, company, settings;
    report::MemoryDataSource customer, depot, payment;
    QHash<qint64, LineExtras> extras;
};

// Reopens the document's lines and footer, and closes both when the print is over, whatever
// became of it: the list's lines pane stays empty until its cursor moves.
class LinesForDocument
{
public:
    LinesForDocument(TDM& dm, const QVariant& headerId, bool keepLines, bool keepFooter)
        : m_dm(dm), m_keepLines(keepLines), m_keepFooter(keepFooter)
    {
        // Both datasets are closed before their parameter changes, so that open runs the query for
        // this document instead of leaving the previous one's rows. The same key goes by two
        // names: Entet for the footer, ID for the lines.
        data::Dataset& footer = PIED_VENTE(dm);
        footer.close();
        footer.setParam(QStringLiteral("Entet"), headerId);
        footer.open();
        data::Dataset& lines = dm.SORTIES();
        lines.close();
        lines.setParam(QStringLiteral("ID"), headerId);
        lines.open();
    }
    ~LinesForDocument()
    {
        // The destructor also runs while an error of the print is unwinding the stack, and an
        // exception that left it then would end the program.
        try {
            if (!m_keepFooter)
                PIED_VENTE(m_dm).close();
            if (!m_keepLines)
                m_dm.SORTIES().close();
        } catch (...) {
            // Closing a cursor of a lost connection: the error of the print itself matters more.
        }
    }
    // A copy's destructor would close the datasets while the print still reads them through the
    // first object.
    LinesForDocument(const LinesForDocument&) = delete;
    LinesForDocument& operator=(const LinesForDocument&) = delete;

private:
    TDM& m_dm;
    bool m_keepLines;
    bool m_keepFooter;
};

} // namespace

PrintCommand pickupNoteCommand()
{
    PrintCommand c;
    c.layout = QStringLiteral("ENLEVEMENT");
    c.headerSize = false;
    c.num = false;
    c.lettre = false;
    c.parameters = [](TDM& dm, ReportParameters& p) {
        const data::Dataset& h = dm.ENTET_SORTIES();
        const bool paid = h.field(QStringLiteral("REGLEE")).asInt() == 1;
        p.insert(QStringLiteral("Regle"), paid ? QStringLiteral("Payé") : QStringLiteral("Non payé"));
    };
    return c;
}

// m_run works on the same ENTET_SORTIES dataset that the callbacks of documentPrint read. That
// shared current record is how a callback knows which document is being printed.
SalesPrinter::SalesPrinter(TDM& dm, const report::ReportProject& project, QString archiveFolder,
                           UserInteraction& ui)
    : m_dm(dm), m_archiveFolder(std::move(archiveFolder)), m_run(dm.ENTET_SORTIES(), project, ui)
{
}

void SalesPrinter::setPrinterOutput(PrinterOutput output)
{
    m_run.setPrinterOutput(std::move(output));
}

bool SalesPrinter::hasCurrentDocument() const
{
    return m_run.hasCurrentDocument();
}

ReportParameters SalesPrinter::documentParameters(const PrintCommand& command)
{
    const data::Dataset& h = m_dm.ENTET_SORTIES();
    ReportParameters p;
    if (command.num)
        p.insert(QStringLiteral("NUM"),
                 h.field(QStringLiteral("IMP")).asInt() == 1 ? QStringLiteral("Imp") : QStringLiteral("Loc"));
    // The whole amount, centimes included: 1234.50 reads 1 234 dinars and 50 centimes.
    if (command.lettre)
        p.insert(QStringLiteral("LETTRE"), convertir(h.field(QStringLiteral("TOTAL_FACTURE")).asMoney()));
    // The discount and the stamp duty come into the net to pay: a page shows each of them when the
    // document has one, so that its figures add up to the net it prints.
    for (const auto& [column, parameter] :
         {std::pair{"REMISE", "remise_doc"}, std::pair{"TIMBRE", "timbre_doc"}}) {
        // A header query without the column leaves the parameter unset, and so does an amount that
        // rounds to zero at two decimals: a stamp duty of 0.004 is left out, one of 1.00 is passed
        // as text.
        const data::Field* f = h.findField(QLatin1String(column));
        if (f && h.recNo() >= 0 && !f->asMoney().rounded(2).isZero())
            p.insert(QLatin1String(parameter), amountText(f->asMoney()));
    }
    // A lot sale names each line's lot and its expiry, whichever layout prints it.
    if (m_lotColumns && h.recNo() >= 0 &&
        !db::selectValue(m_dm.TR_VORTA,
                         QStringLiteral("SELECT FIRST 1 1 FROM SORTIES WHERE ID_ENTETE = :ID AND "
                                        "REF_ENTREE IS NOT NULL"),
                         {{QStringLiteral("ID"), h.field(QStringLiteral("ID_ENT_SORT")).value()}})
             .isNull())
        p.insert(QStringLiteral("lots_doc"), QStringLiteral("1"));
    // Uses the system date when no clock was set. The text has leading zeros: 5 March 2024 becomes
    // 05/03/2024.
    if (!command.todayParameter.isEmpty())
        p.insert(command.todayParameter,
                 (m_clock ? m_clock->today() : QDate::currentDate()).toString(QStringLiteral("dd/MM/yyyy")));
    // Runs last, on the parameters already filled in, so a command can build on what the template
    // has set.
    if (command.parameters)
        command.parameters(m_dm, p);
    return p;
}

// Opens and prints nothing itself. The callbacks keep copies of what they need from the command,
// so the result does not depend on the command staying alive, but they do use this printer, which
// must outlive it. The PDF methods pass companyCode because pdfFileName is the one callback that
// reads it.
documents::DocumentPrint SalesPrinter::documentPrint(const PrintCommand& command, const QString& companyCode)
{
    // A function rather than a value: the key is read when a callback runs. Reading it here would
    // tie a whole selection to the document that was current when the object was built.
    const auto headerId = [this] {
        return m_dm.ENTET_SORTIES().field(QStringLiteral("ID_ENT_SORT")).value();
    };
    documents::DocumentPrint print;
    print.layout = command.layout;
    // Without the header-size step a missing layout prints nothing, and a layout without the header
    // text prints as it is.
    print.layoutRequired = command.headerSize;
    if (command.headerSize)
        print.requiredObject = kHeaderText;
    // The returned pointer is what keeps the lines and footer open: they are closed when its last
    // holder lets go, unless the command asks to keep them.
    if (command.reopenLines)
        print.openDocument = [this, headerId, command] {
            return std::make_shared<LinesForDocument>(m_dm, headerId(), command.keepLines,
                                                      command.keepFooter);
        };
    if (command.chooseLayout)
        print.chooseLayout = [this, choose = command.chooseLayout] { return choose(m_dm); };
    print.parameters = [this, command] { return documentParameters(command); };
    print.needsCurrentDocument = command.needsDocument;
    print.prepare = [this, headerId, extra = command.sources, letterhead = command.letterhead,
                     qrCode = command.qrCode](report::ReportRunner& runner) {
        documents::prepareRun(runner, m_dm, m_archiveFolder);
        if (letterhead)
            setLetterhead(runner, m_dm, m_archiveFolder);
        if (qrCode) {
            const QString payload = invoiceQrPayload(m_dm);
            const QImage code = report::qrCodeImage(payload);
            // An invoice printed without the code it was asked for would pass for a complete one.
            if (code.isNull())
                throw ReportError(
                    QStringLiteral("Le code QR de la facture ne peut pas être imprimé : ses données (%1 "
                                   "caractères : le vendeur, le client et chaque ligne) dépassent ce qu'un "
                                   "code QR peut contenir. Imprimez cette facture avec un autre modèle, ou "
                                   "répartissez ses lignes sur plusieurs factures.")
                        .arg(payload.size()));
            runner.setPictureImage(QStringLiteral("QRCode"), code);
        }
        // Built anew for each prepared run, since the customer, depot, payment and line extras
        // belong to the document that is current now.
        auto sources = std::make_shared<DocumentSources>(m_dm, headerId(), m_lotColumns);
        sources->bind(runner);
        if (!extra)
            return std::shared_ptr<void>(sources);
        // The pair keeps the document's sources and the command's alive under one pointer, because
        // the runner holds only addresses of the bound sources. Its second member is destroyed
        // first, so the command's sources go before the document's.
        auto both = std::make_shared<std::pair<std::shared_ptr<void>, std::shared_ptr<void>>>(
            sources, extra(m_dm, runner));
        return std::shared_ptr<void>(both);
    };
    // The number is read when the name is asked for, so each document of a selection gets a file
    // named after its own NUM_PIECE.
    print.pdfFileName = [this, naming = command.pdfNaming, companyCode] {
        return pdfFileName(naming, companyCode,
                           m_dm.ENTET_SORTIES().field(QStringLiteral("NUM_PIECE")).asString());
    };
    return print;
}

QString SalesPrinter::currentPdfName(const PrintCommand& command)
{
    // Without a document there is no number to build the name from, so the layout stands in:
    // FACT_M1 gives FACT_M1.pdf.
    if (!hasCurrentDocument())
        return command.layout + QStringLiteral(".pdf");
    // Only the naming callback is called on the object built here, so asking for a name opens no
    // lines and runs no layout.
    return documentPrint(command, documents::companyCode(m_dm)).pdfFileName();
}

std::optional<report::Document> SalesPrinter::previewCurrent(const PrintCommand& command)
{
    return m_run.previewCurrent(documentPrint(command));
}

int SalesPrinter::printSelection(const PrintCommand& command, const QList<int>& rows)
{
    return m_run.printSelection(documentPrint(command), rows);
}

QStringList SalesPrinter::pdfSelection(const PrintCommand& command, const QList<int>& rows,
                                       const QString& folder)
{
    // The company code is read once for the whole selection, while the document number comes from
    // the callback for each file.
    return m_run.pdfSelection(documentPrint(command, documents::companyCode(m_dm)), rows, folder);
}

std::optional<report::Document> SalesPrinter::previewPickupNote()
{
    return previewCurrent(pickupNoteCommand());
}

} // namespace vorta::sales
