/*
 * Handles purchases of services, which are kept as headers in ENTET_ENTREES with no lines and no
 * stock movement. The kind and the schema describe them to the shared document classes, the list
 * prepares a new header, and the entry keeps due date, total and stamp duty in step while the
 * header is being edited. Validating numbers the bill, copies the supplier's name into it and
 * posts it. The receipt print reads the current header and adds the name of its purchase family.
 */
#include "treasury/service_purchases.h"

#include "core/dm/tdm.h"
#include "core/report/dataset_source.h"
#include "core/rules/payment_mode.h"
#include "core/rules/stamp_duty.h"
#include "documents/document_data.h"
#include "documents/document_save.h"
#include "documents/printing/page_setup.h"
#include "documents/printing/pdf_names.h"
#include "stock/other_movement_schema.h"

namespace vorta::treasury {

using data::Dataset;
using namespace service_purchase_texts;

namespace {

// Both titles get the same text, since adding and modifying share one screen caption.
documents::DocumentKind buildServiceKind()
{
    documents::DocumentKind k;
    k.nature = kServicePurchase;
    k.menuCaption = QStringLiteral("Services et prestations");
    k.command = QStringLiteral("Servicesetprestations1Click");
    k.screenNumber = kServicePurchaseScreen;
    k.listTitle = QStringLiteral("Liste  des achats de services et de prestations");
    k.numberColumn = QStringLiteral("B.R.");
    k.addTitle = k.modifyTitle = QStringLiteral("Edition achat prestation et service");
    k.stock = documents::StockMove::None;
    k.numberedPerDepot = false;
    // These are the datasets openForEntry() opens, so one needed by the entry screen belongs in
    // this list.
    k.referenceDatasets = {QStringLiteral("MAGAZINS"), QStringLiteral("REGLEMENTS"),
                           QStringLiteral("FAMILLES_DEPENSES")};
    return k;
}

// A table of one kind, told apart by the NATURE_ENTREE column. It is built from
// servicePurchaseKind(), which must not call back into the schema: that would re-enter a static
// still being initialised.
const documents::KindTable& serviceKinds()
{
    static const documents::KindTable kinds({servicePurchaseKind()}, QStringLiteral("NATURE_ENTREE"),
                                            QStringLiteral("service purchase"));
    return kinds;
}

// Starts from the schema shared by the entry documents and then changes what differs for a service
// bill. The line fields are emptied one by one because the shared schema may have filled them.
documents::DocumentSchema buildServiceSchema()
{
    documents::DocumentSchema s =
        stock::entryDocumentSchema(QStringLiteral("SERVICE_PURCHASES"), QStringLiteral("NUM_DOS"),
                                   QStringLiteral("NUM_DOS_IMPORTATION"));
    // A service bill has no lines.
    s.linesDataset.clear();
    s.linesTable.clear();
    s.lineKey.clear();
    s.lineHeaderKey.clear();
    s.linesParam.clear();
    // A bill still holding "0" counts as unnumbered, where the notes use "0000".
    s.numbering.unnumbered = QStringLiteral("0");
    s.numbering.width = 0;
    s.life = {documents::FirstDate::LatestOrToday, documents::FiscalYearRule::Period,
              documents::NewHeader::Appended};
    // The schema keeps only a pointer, which stays valid because the table is a function-local
    // static.
    s.kinds = &serviceKinds();
    return s;
}

// "Valider": the number while it is "0", the supplier's name, the post, in one savepoint.
class ServiceSave : public documents::DocumentSave
{
public:
    ServiceSave(TDM& dm, UserInteraction& ui) : DocumentSave(dm, ui, servicePurchaseSchema()) {}

protected:
    // The number comes first and the supplier step ends with the post, so the header is stored
    // with both. The lambda captures the save object and must run while that object exists, as it
    // does within validate().
    std::vector<Step> steps(int kind, bool) override
    {
        return {numberStep(kind),
                {QStringLiteral("supplier"), [this] {
                     Dataset& h = header();
                     h.edit();
                     const QVariant supplier = h.field(QStringLiteral("ID_FOURN")).value();
                     // The name is copied into the header, so the bill keeps the one in force at
                     // its last save even if the CLIENTS row changes later. Without a supplier the
                     // name is cleared, so that no earlier one lingers.
                     h.field(QStringLiteral("DENOMINATION"))
                         .setValue(supplier.isNull()
                                       ? QVariant()
                                       : db::selectValue(m_dm.TR_VORTA,
                                                         QStringLiteral("SELECT DENOMINATION FROM "
                                                                        "CLIENTS WHERE ID_CLIENT = :ID"),
                                                         {{QStringLiteral("ID"), supplier}}));
                     h.post();
                 }}};
    }
    QString emptyLinesMessage() const override { return {}; }
};

} // namespace

const documents::DocumentKind& servicePurchaseKind()
{
    static const documents::DocumentKind kind = buildServiceKind();
    return kind;
}

// Built on first use, which in turn builds the kind and its table. The reference stays good until
// the program ends.
const documents::DocumentSchema& servicePurchaseSchema()
{
    static const documents::DocumentSchema schema = buildServiceSchema();
    return schema;
}

// ------------------------------------------------------------------ list

ServicePurchaseList::ServicePurchaseList(TDM& dm, UserInteraction& ui, const Clock& clock,
                                         documents::ListUser user)
    : DocumentList(dm, ui, clock, servicePurchaseSchema(), kServicePurchase, user)
{
}

// The argument is ignored: the same reference datasets are opened whatever its value.
void ServicePurchaseList::openForEntry(bool)
{
    for (const QString& name : servicePurchaseKind().referenceDatasets)
        documents::opened(m_dm.ds(name));
}

// The base runs first because the lines below read the invoice date it gives and must have the
// last word on the fields they set.
void ServicePurchaseList::prepareNewDocument(Dataset& h)
{
    DocumentList::prepareNewDocument(h);
    // Proposes the CLIENTS row that is current at this moment. Suppliers are found in that table
    // by ID_CLIENT, and the supplier step of the save looks the name up by the same key.
    h.field(QStringLiteral("ID_FOURN"))
        .setValue(documents::currentValue(m_dm.CLIENTS(), QStringLiteral("ID_CLIENT")));
    h.field(QStringLiteral("ID_MAGAZIN"))
        .setValue(documents::currentValue(m_dm.MAGAZINS(), QStringLiteral("ID_MAG")));
    h.field(QStringLiteral("AJOUTER_DETTES")).setValue(1);
    h.field(QStringLiteral("STOCKER")).setValue(0);
    h.field(QStringLiteral("LOCKED")).setValue(1);
    // Copies the invoice date as it stands now, which need not be today's, whereas the entry date
    // below comes from the clock.
    h.field(QStringLiteral("DATE_DOS")).setValue(h.field(QStringLiteral("DATE_FACT")).value());
    h.field(QStringLiteral("DATE_SAISIE")).setValue(m_clock.today());
}

// ------------------------------------------------------------------ entry

ServicePurchaseEntry::ServicePurchaseEntry(TDM& dm, UserInteraction& ui)
    : m_dm(dm), m_ui(ui),
      m_stay(dm, servicePurchaseSchema(), dm.ENTET_ENTREES().hasFlag(data::DatasetFlag::NewDocument))
{
}

Dataset& ServicePurchaseEntry::header() const
{
    return m_dm.ENTET_ENTREES();
}

bool ServicePurchaseEntry::isNew() const
{
    return m_stay.isNew();
}

// Any due date typed earlier is overwritten by the invoice date. A header that is not being edited
// is left alone, so merely walking through the field changes nothing.
void ServicePurchaseEntry::invoiceDateLeft()
{
    Dataset& h = header();
    if (!h.isEditing())
        return;
    h.field(QStringLiteral("DATE_ECHEANCE")).setValue(h.field(QStringLiteral("DATE_FACT")).value());
}

// The total is net plus tax, for example 100.00 + 19.00 = 119.00. Stamp duty is kept apart in
// TIMBRE and does not enter it.
void ServicePurchaseEntry::amountsChanged()
{
    Dataset& h = header();
    if (!h.isEditing())
        return;
    h.field(QStringLiteral("TOTAL_TTC"))
        .set(h.field(QStringLiteral("TOTAL_HT")).asMoney() + h.field(QStringLiteral("TOTAL_TVA")).asMoney());
}

// A missing payment mode is refused even when the header is not being edited, as that test comes
// first. The message is both shown and returned, along with the field to go back to.
documents::CheckResult ServicePurchaseEntry::paymentModeLeft()
{
    Dataset& h = header();
    const QVariant mode = h.field(QStringLiteral("ID_REGLEMENT")).value();
    if (mode.isNull()) {
        m_ui.warn(QString::fromUtf8(kPaymentModeRequired));
        return documents::CheckResult::refused(documents::EntryField::PaymentMode,
                                               QString::fromUtf8(kPaymentModeRequired));
    }
    // Outside edit mode the mode is accepted and the stored duty stays as it is.
    if (!h.isEditing())
        return {};
    // Worked out again from net and tax, while the duty rule also receives TOTAL_TTC as stored.
    // The two agree once amountsChanged() has run, so call it after any change of amount and
    // before this check.
    const Money base =
        h.field(QStringLiteral("TOTAL_HT")).asMoney() + h.field(QStringLiteral("TOTAL_TVA")).asMoney();
    h.field(QStringLiteral("TIMBRE"))
        .set(rules::StampDuty(m_dm, &m_ui)
                 .ofMode(mode, h.field(QStringLiteral("TOTAL_TTC")).asMoney(), base)
                 .duty);
    return {};
}

// The kind number must be the one the list was built with. The save object is local, so its steps
// run to the end before it goes.
bool ServicePurchaseEntry::validate()
{
    ServiceSave save(m_dm, m_ui);
    return m_stay.savedBy(save, kServicePurchase, isNew());
}

void ServicePurchaseEntry::cancel()
{
    m_stay.giveUp();
}

// ------------------------------------------------------------------ print

namespace {

// Everything one receipt print reads, kept in one object. The rows reference is declared before
// the header source because members are initialised in that order and the source is built from it.
struct ServiceReceiptSources
{
    explicit ServiceReceiptSources(TDM& dm)
        : rows(dm.ENTET_ENTREES()), header(rows), company(documents::opened(dm.DOSSIERS()))
    {
        // Looked up once, for the bill current when the object is built.
        family = db::selectValue(
            dm.TR_VORTA, QStringLiteral("SELECT FAMILLE FROM FAMILLES_CHARGES WHERE ID_FAM = :ID"),
            {{QStringLiteral("ID"), rows.field(QStringLiteral("ID_FAM_ACHAT")).value()}});
        // Adds a column ENTET_ENTREES does not have, with the same value for any row. The lambda
        // holds this object's address, so the object must not be copied or moved; it is created in
        // place by make_shared.
        header.addField(QStringLiteral("FAMILLE"), [this](int) { return family; });
    }

    Dataset& rows;
    report::DatasetSource header, company;
    QVariant family;
};

} // namespace

// No openDocument callback is set, since a service bill has no lines to reload. The module is
// captured by pointer and must outlive the returned object.
documents::DocumentPrint serviceReceiptPrint(TDM& dm, const QString& archiveFolder)
{
    TDM* module = &dm;
    documents::DocumentPrint print;
    print.layout = QStringLiteral("service_fait");
    print.parameters = [] { return documents::ReportParameters(); };
    print.prepare = [module, archiveFolder](report::ReportRunner& runner) {
        documents::prepareRun(runner, *module, archiveFolder);
        // The runner is given addresses inside this object, so the returned pointer has to be held
        // until the report is finished.
        auto sources = std::make_shared<ServiceReceiptSources>(*module);
        runner.bindSource(QStringLiteral("ENTET_ENTREES"), &sources->header);
        runner.bindSource(QStringLiteral("DOSSIERS"), &sources->company);
        return std::shared_ptr<void>(sources);
    };
    // Read when asked for, so a bill numbered in the meantime is filed under its new number.
    print.pdfFileName = [module] {
        return documents::documentPdfName(
            QStringLiteral("service_fait"),
            module->ENTET_ENTREES().field(QStringLiteral("NUM_DOS")).asString());
    };
    return print;
}

} // namespace vorta::treasury
