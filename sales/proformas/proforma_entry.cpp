/*
 * Carries one proforma through its entry: header checks, article picking, running totals, stamp
 * duty, then saving or giving up. The working state sits in the TDM's ENTET_PROFORMA and
 * LIGNES_PROFORMA datasets, so the methods fetch them anew and act on the current row. Line sums
 * reach the header through m_lines, which reads the PIED_PROFORMA footer; the same copy runs after
 * a line, on leaving the grid and again during the save. The object has to be built once the
 * header carries its NewDocument flag, because m_stay receives that flag in the constructor.
 */
#include "sales/proformas/proforma_entry.h"

#include "core/dm/tdm.h"
#include "core/rules/stamp_duty.h"
#include "documents/document_data.h"
#include "documents/document_save.h"
#include "sales/proformas/proforma_list.h"
#include "sales/proformas/proforma_schema.h"
#include "sales/proformas/rules/proforma_rules.h"

namespace vorta::sales {

using data::Dataset;
using documents::currentValue;
using documents::hasCurrentRow;
using namespace proforma_texts;

namespace {

Dataset& headerOf(TDM& dm)
{
    return dm.ds(QStringLiteral("ENTET_PROFORMA"));
}
Dataset& linesOf(TDM& dm)
{
    return dm.ds(QStringLiteral("LIGNES_PROFORMA"));
}

// "Valider" of a proforma: the totals taken from its lines, the lock, the post, in one savepoint. A
// proforma has its number from "Ajouter", so nothing is drawn here; one without lines is saved.
class ProformaSave : public documents::DocumentSave
{
public:
    // The totals copy comes in as a callback so that the save uses the same BreakdownLines object
    // as the grid.
    ProformaSave(TDM& dm, UserInteraction& ui, std::function<void()> copyTotals)
        : DocumentSave(dm, ui, proformaSchema()), m_copyTotals(std::move(copyTotals))
    {
    }

protected:
    // The order matters: totals and lock are written into the header while it is still being
    // edited, so that the single post at the end stores them together with the rest.
    std::vector<Step> steps(int, bool) override
    {
        return {
            totalsStep(m_copyTotals),
            lockStep(),
            {QStringLiteral("post"), [this] {
                 Dataset& h = header();
                 try {
                     h.post();
                 } catch (const db::DatabaseError& e) {
                     // Both tests are needed: a duplicate reported by another unique index is not
                     // a number used twice, and must go on unchanged through the throw below. The
                     // index name is compared without regard to case.
                     if (e.category() == db::ErrorCategory::Duplicate &&
                         e.serverMessage().contains(QStringLiteral("UNQ_PROFORMA_NUM"), Qt::CaseInsensitive))
                         throw data::ValidationError(
                             QString::fromUtf8(kDuplicateNumber)
                                 .arg(h.field(QStringLiteral("NUM_FACT")).asString()));
                     throw;
                 }
             }}};
    }
    QString emptyLinesMessage() const override { return {}; }

private:
    std::function<void()> m_copyTotals;
};

} // namespace

// The footer is handed to m_lines as a function, so the dataset is looked up when it is needed and
// not while the members are being built.
ProformaEntry::ProformaEntry(TDM& dm, UserInteraction& ui)
    : m_dm(dm), m_ui(ui), m_stay(dm, proformaSchema(), headerOf(dm).hasFlag(data::DatasetFlag::NewDocument)),
      m_lines(
          dm, proformaSchema(), [&dm]() -> Dataset& { return rules::PIED_PROFORMA(dm); },
          QStringLiteral("ID_PROF"))
{
}

bool ProformaEntry::isNew() const
{
    return headerOf(m_dm).hasFlag(data::DatasetFlag::NewDocument);
}

documents::CheckResult ProformaEntry::numberCheck()
{
    if (!headerOf(m_dm).field(QStringLiteral("NUM_FACT")).isNull())
        return {};
    return documents::refuseSaying(m_ui, documents::EntryField::Number, kNumberRequired);
}

// The year check needs a real date, so an empty or invalid one is refused first and never reaches
// checkFamilyYear.
documents::CheckResult ProformaEntry::dateCheck()
{
    const QDate date = headerOf(m_dm).field(QStringLiteral("DATE_FACT")).asDate();
    if (!date.isValid())
        return documents::refuseSaying(m_ui, documents::EntryField::Date, kDateRequired);
    return documents::checkFamilyYear(m_dm, m_ui, proformaSchema(), date);
}

documents::CheckResult ProformaEntry::customerCheck()
{
    if (!headerOf(m_dm).field(QStringLiteral("ID_CLIENT")).isNull())
        return {};
    return documents::refuseSaying(m_ui, documents::EntryField::Customer, kCustomerRequired);
}

documents::CheckResult ProformaEntry::gridEnter()
{
    Dataset& h = headerOf(m_dm);
    if (const documents::CheckResult filled =
            documents::checkFilled(m_ui, h,
                                   {{"NUM_FACT", kNumberRequiredForLines, documents::EntryField::Number},
                                    {"DATE_FACT", kDateRequired, documents::EntryField::Date},
                                    {"ID_CLIENT", kCustomerRequired, documents::EntryField::Customer}});
        !filled.ok)
        return filled;
    Dataset& articles = m_dm.ds(QStringLiteral("ARTICLES_PROFORMA"));
    // The list is closed before its parameters change and opened after, so it is read again at
    // each entry into the grid. A date or depot changed since the last visit is thus taken into
    // account.
    articles.close();
    articles.setParam(QStringLiteral("D"), h.field(QStringLiteral("DATE_FACT")).value());
    articles.setParam(QStringLiteral("ID_MAGAZIN"), h.field(QStringLiteral("ID_MAG")).value());
    articles.open();
    documents::enterLines(documents::opened(linesOf(m_dm)));
    return {};
}

// Shared by both picks. A column name cannot be a bound parameter, hence the text substitution,
// while the value itself is bound. When two articles share a designation, say ID_ART 7 and 12, the
// ordering with "first 1" takes 7.
bool ProformaEntry::pick(const QString& column, const QString& value, Money price)
{
    Dataset& s = linesOf(m_dm);
    if (!s.isEditing())
        return false;
    // The column is one of two names given by this class, never the user's text.
    const QVariant id = db::selectValue(
        m_dm.TR_VORTA,
        QStringLiteral("select first 1 ID_ART from ARTICLES where %1 = :V order by ID_ART").arg(column),
        {{QStringLiteral("V"), value}});
    if (id.isNull() || !id.isValid())
        return false;
    // The article goes in before the price: setting ID_ART runs the field rules, which could
    // otherwise replace the price chosen in the list.
    s.field(QStringLiteral("ID_ART")).setValue(id);
    s.field(QStringLiteral("PRIX_U")).set(price);
    return true;
}

bool ProformaEntry::pickByRef(const QString& ref, Money price)
{
    return pick(QStringLiteral("REF"), ref, price);
}

bool ProformaEntry::pickByDesignation(const QString& designation, Money price)
{
    return pick(QStringLiteral("DESIGNATION"), designation, price);
}

void ProformaEntry::lineDone()
{
    m_lines.lineDone();
}

void ProformaEntry::lineAppended()
{
    m_lines.copyTotals();
}

void ProformaEntry::gridExit()
{
    m_lines.gridExit();
}

void ProformaEntry::paymentModeExit()
{
    Dataset& h = headerOf(m_dm);
    const Money ttc = h.field(QStringLiteral("TOTAL_TTC")).asMoney();
    // The header may have left edit state by now, and TIMBRE can be written only while the row is
    // being edited.
    if (!h.isEditing())
        h.edit();
    h.field(QStringLiteral("TIMBRE"))
        .set(rules::StampDuty(m_dm, &m_ui)
                 .ofPaymentMode(h.field(QStringLiteral("ID_REGLEMENT")).value(), ttc));
}

bool ProformaEntry::validate()
{
    ProformaSave save(m_dm, m_ui, [this] { m_lines.copyTotals(); });
    // A refused save returns before the footer is closed, so the user can correct the header and
    // validate again with the totals still at hand.
    if (!m_stay.savedBy(save, 0, isNew()))
        return false;
    rules::PIED_PROFORMA(m_dm).close();
    return true;
}

void ProformaEntry::cancel()
{
    m_stay.giveUp();
}

} // namespace vorta::sales
