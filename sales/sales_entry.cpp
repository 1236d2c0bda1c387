/*
 * Drives the entry of one sales document, from the header boxes through the line grid to save or
 * cancel. The header and line datasets belong to the data module and are shared, so the object
 * keeps little more than the values it started with and the helpers for customer control, saving
 * and leaving. The exit methods check a box as the user leaves it and return a result that can
 * name the box to go to. gridEnter stores a new header before its lines, and gridExit posts or
 * drops the pending line and brings the totals up to date. show() narrows the customer list, and
 * close() has to follow to undo that.
 */
#include "sales/sales_entry.h"

#include "core/dm/tdm.h"
#include "core/dm/tdm_ref_entree.h"
#include "core/procedures/balances.h"
#include "core/procedures/numbering.h"
#include "documents/document_data.h"
#include "documents/fiscal_year.h"
#include "sales/sales_kind.h"
#include "sales/sales_schema.h"

namespace vorta::sales {

using data::Dataset;
using data::DatasetState;
using detail::currentValue;
using documents::sameValue;
using namespace entry_texts;

namespace {

// Completes an existing WHERE clause, hence the leading AND. The NULL test is needed because
// BLOCKE <> 1 is not true for NULL, which would drop customers whose flag was never set.
const QString kNotBlocked = QStringLiteral("AND ((BLOCKE <> 1) or (BLOCKE is null))");

QString text(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace

// The header dataset must already be open on the document, in insert or on its row, because the
// body reads its date and number. The cast gives both branches of the portal choice one type, so
// m_control gets the built-in m_noPortal when no portal is supplied.
SalesEntry::SalesEntry(TDM& dm, UserInteraction& ui, const Clock& clock, SalesLogin login,
                       EntryOptions options)
    : m_dm(dm), m_ui(ui), m_clock(clock), m_login(std::move(login)), m_options(std::move(options)),
      m_control(dm, ui, m_options.portal ? *m_options.portal : static_cast<RegisterPortal&>(m_noPortal)),
      m_save(dm, ui, clock, m_login, m_options.stockGuard, m_options.schema),
      m_stay(dm, salesSchema(), m_options.inserted)
{
    Dataset& h = header();
    // dateExit compares against this date to warn about a change, and numberExit puts the number
    // below back when no depot is chosen yet.
    m_dateAtOpen = h.field(QStringLiteral("DATE_PIECE")).asDate();
    m_numberAtOpen = h.field(QStringLiteral("NUM_PIECE")).value();
    // A lot list forces entry by reference; otherwise it takes both the reference module and the
    // setting. Without a lot list, a true value therefore implies that refModule is not null,
    // which articleList relies on.
    m_entryReference = m_options.lotList || (m_options.refModule && entryReferenceMode(m_dm));
    lines().defineField(QStringLiteral("QUANTITE")).setDisplayFormat(QString());
    // Limited to a document being inserted, so that opening a stored counter sale does not
    // overwrite its customer, depot or date. The set-up can show warnings and run editors while
    // the object is still being constructed.
    if (m_options.kind == 3 && h.state() == DatasetState::Insert)
        counterSaleSetUp();
}

SalesEntry::~SalesEntry() = default;

Dataset& SalesEntry::header() const
{
    return m_dm.ENTET_SORTIES();
}

Dataset& SalesEntry::lines() const
{
    return m_dm.SORTIES();
}

// A lot list wins over the reference module's list, which wins over the data module's own.
Dataset& SalesEntry::articleList() const
{
    if (m_options.lotList)
        return *m_options.lotList;
    if (m_entryReference)
        return m_options.refModule->ds(QStringLiteral("PRODUIT_A_VENDRE"));
    return m_dm.ds(QStringLiteral("PRODUIT_A_VENDRE"));
}

// ------------------------------------------------------------------ set-up

QVariant SalesEntry::locateFlagged(Dataset& target, const QString& key, const QString& flaggedSql,
                                   const QString& message, const std::function<void()>& editor)
{
    // Finds the row flagged as default and makes it current in `target`. If there is none, the
    // user is warned once and the editor, when given, is run; the flag is then queried again,
    // without a second warning.
    detail::opened(target);
    QVariant flagged = db::selectValue(m_dm.TR_VORTA, flaggedSql);
    if (flagged.isNull()) {
        m_ui.warn(message);
        if (editor)
            editor();
        // The editor may have left the dataset closed, and both locate and the final read need it
        // open.
        detail::opened(target);
        flagged = db::selectValue(m_dm.TR_VORTA, flaggedSql);
    }
    // Without a flagged row the row the user ended on in the editor is taken.
    if (!flagged.isNull())
        target.locate(key, flagged);
    return currentValue(target, key);
}

void SalesEntry::counterSaleSetUp()
{
    Dataset& h = header();
    db::Transaction& tr = m_dm.TR_VORTA;
    // C0000 is the code reserved for the anonymous counter customer. FIRST 1 with the ORDER BY
    // picks the same row each time if several carry it.
    QVariant customer = db::selectValue(
        tr, QStringLiteral("SELECT FIRST 1 ID_CLIENT FROM CLIENTS WHERE CODE = 'C0000' ORDER BY ID_CLIENT"));
    if (customer.isNull()) {
        Dataset& clients = m_dm.CLIENTS();
        // An already open customer list keeps its parameter and rows; only a closed one is opened
        // here.
        if (!clients.isActive()) {
            clients.setParam(QStringLiteral("C"), 1);
            clients.open();
        }
        clients.append();
        clients.field(QStringLiteral("CODE")).setValue(QStringLiteral("C0000"));
        clients.field(QStringLiteral("CLIENT")).setValue(1);
        clients.field(QStringLiteral("MIXTE")).setValue(0);
        clients.field(QStringLiteral("DENOMINATION")).setValue(QStringLiteral("Client comptoire"));
        clients.post();
        // Read after the post, from the row just stored, so that the header refers to an existing
        // customer.
        customer = clients.field(QStringLiteral("ID_CLIENT")).value();
    }
    h.field(QStringLiteral("ID_CLIENT")).setValue(customer);

    const QVariant mode = locateFlagged(
        m_dm.ds(QStringLiteral("REGLEMENTS")), QStringLiteral("ID_REGLEMENT"),
        QStringLiteral("SELECT FIRST 1 ID_REGLEMENT FROM REGLEMENTS WHERE REG_V_C = 1 ORDER BY ID_REGLEMENT"),
        text(kNoCounterMode), m_options.editors.paymentModes);
    h.field(QStringLiteral("ID_REGLEMENT")).setValue(mode);
    // The account stays current in COMPTES: the save writes the settlement on it.
    locateFlagged(
        m_dm.ds(QStringLiteral("COMPTES")), QStringLiteral("ID_CPTE"),
        QStringLiteral("SELECT FIRST 1 ID_CPTE FROM COMPTES_TRESORIE WHERE REG_V_C = 1 ORDER BY ID_CPTE"),
        text(kNoCounterAccount), m_options.editors.accounts);
    const QVariant depot =
        locateFlagged(m_dm.MAGAZINS(), QStringLiteral("ID_MAG"),
                      QStringLiteral("SELECT FIRST 1 ID_MAG FROM MAGAZINS WHERE VAC = 1 ORDER BY ID_MAG"),
                      text(kNoCounterDepot), m_options.editors.depots);
    h.field(QStringLiteral("ID_MAGAZIN")).setValue(depot);
    // May lie past the fiscal year; show() pulls it back to the year's end.
    h.field(QStringLiteral("DATE_PIECE")).setValue(m_clock.today());
    h.field(QStringLiteral("NATURE_SORTIE")).setValue(3);
    h.field(QStringLiteral("REGLEE")).setValue(1);
}

EntryDisplay SalesEntry::show()
{
    Dataset& clients = m_dm.CLIENTS();
    // Closed first so that the changed SQL line and parameter take effect at the open below. The
    // SQL line stays replaced on the shared dataset until close() restores it.
    clients.close();
    clients.setSqlLine(2, kNotBlocked);
    // A value already chosen for C is kept; only a missing one is filled in.
    if (clients.param(QStringLiteral("C")).isNull())
        clients.setParam(QStringLiteral("C"), 1);
    clients.open();

    EntryDisplay display;
    Dataset& rights = m_dm.ROLES();
    if (rights.isActive()) {
        // The display's default for pricesEditable stands when ROLES is closed. When it is open,
        // the row, the MODIFIER column and a value of 1 are all required; a missing row or column
        // gives false.
        const auto row = rights.find(QStringLiteral("ID_TABLE"), 42);
        const data::Field* modify = rights.findField(QStringLiteral("MODIFIER"));
        display.pricesEditable = row && modify && rights.valueAt(*row, modify->index()).toLongLong() == 1;
    }
    Dataset& settings = detail::opened(m_dm.PARAMETRES());
    display.pallets = currentValue(settings, QStringLiteral("USE_PALETTE")).toLongLong() == 1;
    display.distance = currentValue(settings, QStringLiteral("TRANSPORT")).toLongLong() == 1;
    display.quality = currentValue(settings, QStringLiteral("GEST_QUALITE")).toLongLong() == 1;

    if (m_options.kind == 3) {
        const QDate end = detail::fiscalYearEnd(m_dm);
        data::Field& date = header().field(QStringLiteral("DATE_PIECE"));
        // With a year ending on 31 December, a counter sale opened on 5 January is dated 31
        // December. An earlier date is kept.
        if (end.isValid() && date.asDate() > end)
            date.setValue(end);
    }
    return display;
}

// Counterpart of show(). CLIENTS is shared, so without the restore its other users would go on
// missing the blocked customers.
void SalesEntry::close()
{
    m_dm.num_fact_magazin.clear();
    m_dm.CLIENTS().restoreSqlLine(2);
}

// ------------------------------------------------------------------ header boxes

documents::CheckResult SalesEntry::dateExit()
{
    data::Field& date = header().field(QStringLiteral("DATE_PIECE"));
    const QDate d = date.asDate();
    if (date.isNull() || !d.isValid()) {
        m_ui.warn(text(kDateRequired));
        return {false, documents::EntryField::Date};
    }
    // The year check is given m_ui and its result is returned as it stands, so no further message
    // is added here.
    if (const documents::CheckResult year = documents::checkFamilyYear(m_dm, m_ui, salesSchema(), d);
        !year.ok)
        return year;
    // For a new document, a date before the last one of the same kind only draws a warning, and
    // the same day draws none. A stored document is compared with the date it was opened with
    // instead.
    if (m_options.inserted) {
        const std::optional<QDate> last = procedures::lastSalesDate(m_dm.TR_VORTA, m_options.kind);
        if (last && d < *last)
            m_ui.warn(text(kEarlierDate));
    } else if (d != m_dateAtOpen) {
        m_ui.warn(text(kDateChanged));
    }
    // Reached only with an accepted date, so the article list is never given a refused one from
    // here.
    m_dm.ds(QStringLiteral("PRODUIT_A_VENDRE")).setParam(QStringLiteral("D"), d);
    return {};
}

// A number is looked up per kind and depot, so the depot has to be known before it can be checked.
documents::CheckResult SalesEntry::numberExit()
{
    Dataset& h = header();
    data::Field& number = h.field(QStringLiteral("NUM_PIECE"));
    if (number.asString().trimmed().isEmpty()) {
        m_ui.warn(text(kNumberRequired));
        return {false, documents::EntryField::Number};
    }
    const QVariant depot = h.field(QStringLiteral("ID_MAGAZIN")).value();
    if (depot.isNull()) {
        m_ui.warn(text(kDepotFirst));
        // Back to the number the entry started with: a new document keeps its unnumbered "00000",
        // which the save replaces by the series' next number.
        number.setValue(m_numberAtOpen);
        return {false, documents::EntryField::Depot};
    }
    // The duplicate check is for new documents only; a stored one passes with any non-blank number
    // once it has a depot.
    if (!m_options.inserted)
        return {};
    // The document itself may already be stored (its header is stored with the first line): it does
    // not count against its own number.
    if (procedures::salesNumberTaken(m_dm.TR_VORTA, m_options.kind, number.asString().trimmed(),
                                     depot.toInt(), int(h.field(QStringLiteral("ID_ENT_SORT")).asInt()))) {
        m_ui.warn(text(kNumberExists));
        return {false, documents::EntryField::Number};
    }
    return {};
}

documents::CheckResult SalesEntry::customerExit()
{
    Dataset& h = header();
    const QVariant customer = h.field(QStringLiteral("ID_CLIENT")).value();
    if (customer.isNull()) {
        m_ui.warn(text(kCustomerRequired));
        return {false, documents::EntryField::Customer};
    }
    db::Transaction& tr = m_dm.TR_VORTA;
    const QDate start = detail::fiscalYearStart(m_dm);
    const QDate date = h.field(QStringLiteral("DATE_PIECE")).asDate();
    // The previous balance is worked out for new documents only; a stored one keeps the SOLDE_ANT
    // it was saved with. Without a valid year start and date the field is left alone.
    if (m_options.inserted && start.isValid() && date.isValid())
        h.field(QStringLiteral("SOLDE_ANT"))
            .set(procedures::customerBalance(tr, customer.toInt(), start, date));

    QString rc;
    {
        db::Query q(tr, QStringLiteral("SELECT LOCAL, REF_RC FROM CLIENTS WHERE ID_CLIENT = :ID"));
        q.bind(QStringLiteral("ID"), customer);
        q.open();
        if (q.next()) {
            // A customer stored without its wholesale flag (an import, an older file) is a retail one:
            // a NULL here would hide the document from every line of the list's wholesale choice.
            h.field(QStringLiteral("REFACTION")).setValue(q.value(0).isNull() ? QVariant(0) : q.value(0));
            rc = q.value(1).toString().trimmed();
        }
    }
    documents::CheckResult result;
    // An empty register number must be kept out, because STARTING WITH an empty string matches
    // every row that has an RC.
    if (!rc.isEmpty()) {
        // Only the first 10 characters are compared, so a 14-character number is found whatever
        // its last 4 are. A shorter one matches every listed number that begins with it.
        const qint64 frauds =
            db::selectValue(tr, QStringLiteral("SELECT COUNT(*) FROM FRAUDEURS WHERE RC STARTING WITH :RC"),
                            {{QStringLiteral("RC"), rc.left(10)}})
                .toLongLong();
        if (frauds > 0) {
            m_ui.warn(text(kFraudList));
            result = {false, documents::EntryField::Customer};
        }
    }
    // Runs even after a fraud match, so both checks get their say; either one sends the user back
    // to the customer.
    if (!m_control.control(customer.toLongLong()))
        result = {false, documents::EntryField::Customer};
    return result;
}

// Has to run before depotExit, which compares against the depot kept here to tell a real change
// from merely passing through the box.
void SalesEntry::depotEnter()
{
    detail::opened(m_dm.MAGAZINS());
    m_depotAtEnter = header().field(QStringLiteral("ID_MAGAZIN")).value();
}

documents::CheckResult SalesEntry::depotExit()
{
    Dataset& h = header();
    const QVariant depot = h.field(QStringLiteral("ID_MAGAZIN")).value();
    if (depot.isNull()) {
        m_ui.warn(text(kDepotRequired));
        return {false, documents::EntryField::None};
    }
    // An unchanged depot must stop here: going on would overwrite the issuer identity and the
    // number, and empty the per-depot table.
    if (sameValue(depot, m_depotAtEnter))
        return {};
    m_dm.ds(QStringLiteral("PRODUIT_A_VENDRE")).setParam(QStringLiteral("ID_MAGAZIN"), depot);
    // Makes a second exit with the same depot count as unchanged.
    m_depotAtEnter = depot;
    Dataset& depots = detail::opened(m_dm.MAGAZINS());
    if (depots.locate(QStringLiteral("ID_MAG"), depot)) {
        detail::copyDepotIdentity(h, depots);
    }
    // The number changes only when the company numbers per depot and the table holds this depot;
    // otherwise NUM_PIECE stays as it was.
    if (detail::companySwitch(m_dm, QStringLiteral("NUM_FACT_MAGAZIN")) == 1)
        for (const TDM::DepotNumber& n : m_dm.num_fact_magazin)
            if (n.id_magazin == depot.toInt())
                h.field(QStringLiteral("NUM_PIECE")).setValue(n.num);
    // The drawn numbers serve one depot change. After that the loop above finds nothing until the
    // table is filled again.
    m_dm.num_fact_magazin.clear();
    return {};
}

void SalesEntry::truckExit(const QString& shownMatricule)
{
    Dataset& h = header();
    h.field(QStringLiteral("MATRICULE")).setValue(shownMatricule);
    Dataset& trucks = detail::opened(m_dm.ds(QStringLiteral("CAMIONS")));
    // An unknown plate has no transporter: another truck's must not be taken.
    const bool found =
        !shownMatricule.isEmpty() && trucks.locate(QStringLiteral("MATRICULE"), shownMatricule);
    // Clearing the plate clears the transporter as well.
    h.field(QStringLiteral("ID_FOUR_TR"))
        .setValue(found ? currentValue(trucks, QStringLiteral("ID_FOURNISSEUR")) : QVariant());
}

void SalesEntry::driverExit(const QString& shownName)
{
    Dataset& h = header();
    // Leaving the box while the header is only being browsed must not write to it.
    if (h.isEditing())
        h.field(QStringLiteral("CHAUFFEUR")).setValue(shownName);
}

void SalesEntry::destinationExit(const QString& shownDestination)
{
    Dataset& h = header();
    h.field(QStringLiteral("DESTINATION")).setValue(shownDestination);
    data::Field& destination = h.field(QStringLiteral("ID_DESTINATION"));
    // A price is proposed only for a destination that differs from the stored one; a cleared
    // destination proposes nothing.
    if (sameValue(destination.value(), destination.oldValue()) || destination.isNull())
        return;
    data::Field& price = h.field(QStringLiteral("PU_TR"));
    // A price of 250 already in the field is kept, while NULL or 0 is replaced by the
    // destination's own PU_TR.
    if (!price.isNull() && !price.asMoney().isZero())
        return;
    Dataset& destinations = detail::opened(m_dm.ds(QStringLiteral("DESTINATION")));
    if (destinations.locate(QStringLiteral("ID_DESTINATION"), destination.value()))
        price.set(moneyFromVariant(currentValue(destinations, QStringLiteral("PU_TR"))));
}

void SalesEntry::franchiseClicked(bool ticked)
{
    Dataset& h = header();
    if (!h.isEditing())
        h.edit();
    h.field(QStringLiteral("IS_FRANCHISE")).setValue(ticked ? 1 : 0);
    // The totals follow at once: the VAT goes (or comes back) and the net with it.
    m_save.headerTotals();
}

// ------------------------------------------------------------------ line grid

// `working` is told once the header is complete, before the article list is read.
documents::CheckResult SalesEntry::gridEnter(const std::function<void()>& working)
{
    Dataset& h = header();
    Dataset& s = lines();
    // Returns before anything is loaded or stored, so an incomplete header never reaches the
    // database from here.
    if (const documents::CheckResult filled =
            documents::checkFilled(m_ui, h,
                                   {{"NUM_PIECE", kGridNumberRequired, documents::EntryField::Number},
                                    {"DATE_PIECE", kDateRequired, documents::EntryField::Date},
                                    {"ID_CLIENT", kCustomerRequired, documents::EntryField::CustomerCode},
                                    {"ID_MAGAZIN", kDepotRequired, documents::EntryField::Depot}});
        !filled.ok)
        return filled;
    if (working)
        working();

    Dataset& articles = articleList();
    data::Field& date = h.field(QStringLiteral("DATE_PIECE"));
    data::Field& depot = h.field(QStringLiteral("ID_MAGAZIN"));
    // Compared with the field's old values. On a new document the date and depot differ from
    // these, so the list is loaded; after the post and edit below they match, and a later entry
    // can reuse the open list.
    const bool unchanged =
        sameValue(date.value(), date.oldValue()) && sameValue(depot.value(), depot.oldValue());
    // The batches in stock change with every line posted: the per-reference list is always read again.
    if (m_entryReference || !(unchanged && articles.isActive())) {
        articles.close();
        articles.setParam(QStringLiteral("ID_MAGAZIN"), depot.value());
        articles.setParam(QStringLiteral("D"), date.value());
        // The two article lists name their document parameter differently.
        articles.setParam(m_entryReference ? QStringLiteral("ID_ENTET") : QStringLiteral("ID_ENTETE"),
                          h.field(QStringLiteral("ID_ENT_SORT")).value());
        articles.open();
    }

    // A new header is stored before its first line, here and uncommitted: the line rules would
    // otherwise store and commit it themselves, and a cancelled document would stay behind.
    if (h.state() == DatasetState::Insert) {
        h.post();
        // Back in edit mode, so the header boxes can still be changed while lines are entered.
        h.edit();
    }
    // Opened only after the header is stored, so the lines have a document to belong to.
    if (!s.isActive()) {
        s.setParam(QStringLiteral("ID"), h.field(QStringLiteral("ID_ENT_SORT")).value());
        s.open();
    }
    if (s.isEmpty()) {
        s.append();
        return {true, documents::EntryField::Lines};
    }
    // A line still being edited keeps its place; moving to the last row is only for a grid at
    // rest.
    if (!s.isEditing())
        s.last();
    return {true, documents::EntryField::Lines};
}

bool SalesEntry::gridExit()
{
    Dataset& h = header();
    Dataset& s = lines();
    try {
        // Comes before the totals, which have to include the pending line. A refused line is
        // reported and false is returned with the header untouched; exceptions other than
        // ValidationError pass on to the caller.
        m_save.postOrDropLine(m_options.kind);
    } catch (const data::ValidationError& e) {
        m_ui.warn(e.message());
        return false;
    }
    if (!h.isEditing())
        h.edit();
    if (s.isActive() && !s.isEmpty()) {
        Dataset& footer = m_dm.ds(QStringLiteral("PIED_VENTE"));
        // Closing and opening runs the footer query again for this document, now that the last
        // line is posted or dropped.
        footer.close();
        footer.setParam(QStringLiteral("Entet"), h.field(QStringLiteral("ID_ENT_SORT")).value());
        footer.open();
        m_save.headerTotals();
    } else {
        // With no lines left, these fields are reset to an empty amount, so the sums of deleted
        // lines do not linger in the header.
        for (const char* total :
             {"TOTAL_HT_AVANT_REMISE", "REMISE", "TIMBRE", "TOTAL_HT", "TOTAL_TVA", "TOTAL_TTC"})
            h.field(QLatin1String(total)).set(Money());
    }
    return true;
}

// ------------------------------------------------------------------ cancel, save

void SalesEntry::cancel()
{
    // Only the document and the drawn numbers are dealt with here; the customer list's SQL is
    // restored by close().
    m_stay.giveUp();
    m_dm.num_fact_magazin.clear();
}

// Saving goes through m_stay, which is given m_save along with the kind and whether the document
// is new. The result is passed on unchanged, and the per-depot numbers are left for close() to
// clear.
bool SalesEntry::save()
{
    return m_stay.savedBy(m_save, m_options.kind, m_options.inserted);
}

} // namespace vorta::sales
