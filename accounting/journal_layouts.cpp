/*
 * Describes the journals as data and turns a database value into the fixed-width text of one
 * field. Small builders make the fields, documentFields() assembles the record that four journals
 * share, and buildJournalLayouts() gathers the layouts in a map that is built on first use and
 * then only read. fieldText() leads from value to record: journalValueText() picks the text by the
 * value's type, then the field's rule, cut and width shape it. With no separators in a record, the
 * order of a field list is the position in the line, and the widths must add up to the record
 * length.
 */
#include "accounting/journal_layouts.h"

#include <QDate>
#include <map>

namespace vorta::accounting {

namespace {

// With cut at 0 the text is limited by the width alone; a smaller cut keeps fewer characters and
// the rest of the width is filled with spaces.
JournalField journalText(const char* column, int width, int cut = 0)
{
    return {QString::fromLatin1(column), width, FieldRule::Text, cut, false};
}
JournalField journalAmount(const char* column)
{
    return {QString::fromLatin1(column), 18, FieldRule::Amount, 0, false};
}
// Differs from journalAmount() in its width and in the treatment of a null, which stays twelve
// spaces instead of becoming "0".
JournalField journalConsumption(const char* column)
{
    return {QString::fromLatin1(column), 12, FieldRule::Consumption, 0, false};
}
// Ten characters hold dd/MM/yyyy exactly. The format is applied because the value is a QDate, not
// because of the rule.
JournalField journalDate(const char* column)
{
    return {QString::fromLatin1(column), 10, FieldRule::Date, 0, false};
}
// The final true makes the name a key of the settings' accounts, so the field is resolved once per
// file and not read from the row.
JournalField journalSetting(const char* column)
{
    return {QString::fromLatin1(column), 12, FieldRule::Text, 0, true};
}
JournalField journalBlank(int width)
{
    return {QString(), width, FieldRule::Blank, 0, false};
}

// The 376-character layout shared by the sales, purchases, services and attached invoices; the
// columns differ by journal, the accounts of PARAMETRES by side.
struct DocumentColumns
{
    // Apart from a null payment, these are names the journal's source must return, aliases
    // included: fieldSlots() throws for a field whose column is missing.
    const char* id;
    const char* payment; // nullptr: twelve spaces
    const char* party;
    const char* account;
    const char* base;
    const char* other;
    const char* partyAccount;
    const char* total;
    const char* partyCode;
    const char* partyName;
};

// The widths add up to the record length: ten fields of 12, six amounts of 18, the date and the
// party of 10 each, and the name of 128 make 120 + 108 + 20 + 128 = 376.
std::vector<JournalField> documentFields(const DocumentColumns& c, bool sales)
{
    // The payment text is cut to 7 characters inside a field of 12, so "ABCDEFGHIJ" is written as
    // "ABCDEFG" and five spaces.
    return {journalText(c.id, 12),
            journalText("NUM_FACT", 12),
            c.payment ? journalText(c.payment, 12, 7) : journalBlank(12),
            journalDate("DATE_FACT"),
            journalText(c.party, 10),
            journalText(c.account, 12),
            journalAmount(c.base),
            journalSetting(sales ? "CPTE_TVA_VENTE" : "CPTE_TVA_ACHAT"),
            journalAmount("TVA"),
            journalSetting(sales ? "CPTE_TIMBRE_VENTE" : "CPTE_TIMBRE_ACHAT"),
            journalAmount("TIMBRE"),
            journalSetting(sales ? "CPTE_REMISE" : "CPTE_RMISE_ACHAT"),
            journalAmount("REMISE"),
            journalSetting("CPTE_AUTRES"),
            journalAmount(c.other),
            journalText(c.partyAccount, 12),
            journalAmount(c.total),
            journalText(c.partyCode, 12),
            journalText(c.partyName, 128)};
}

std::map<Journal, JournalLayout> buildJournalLayouts()
{
    std::map<Journal, JournalLayout> m;
    // The key is taken from the layout itself, so the two cannot disagree. If a journal were added
    // twice, emplace would keep the first layout.
    auto add = [&m](JournalLayout l) { m.emplace(l.journal, std::move(l)); };
    const QString piece = QStringLiteral("la pièce");
    add({Journal::Sales, QStringLiteral("_VTE.txt"), 376,
         QStringLiteral("Exportation des écritures de ventes avec succès"), QStringLiteral("NUM_FACT"), piece,
         true, true,
         documentFields({"ID_ENTET_SORTIE", "INFO_REGLEMENT", "ID_CLIENT", "CPTE_CA", "CA", "AUTRES",
                         "CPTE_TIER", "MNT_TIER", "CODE_TIER", "TIERS"},
                        true)});
    add({Journal::LocalPurchases, QStringLiteral("_ACL.txt"), 376,
         QStringLiteral("Exportation des écritures de ACHATS avec succès"), QStringLiteral("NUM_FACT"), piece,
         true, true,
         documentFields({"ID_ENTET_ENTREE", "INFO_REGLEMENT", "ID_FOURN", "CPTE_ACHAT", "ACHAT", "AUTRES",
                         "CPTE_TIER", "MNT_TIER", "CODE_TIER", "TIERS"},
                        false)});
    add({Journal::Services, QStringLiteral("_PRE.txt"), 376,
         QStringLiteral("Exportation des écritures de Prestations et services avec succès"),
         QStringLiteral("NUM_FACT"), piece, false, true,
         documentFields({"ID_ENT_ENT", "INFO_REGLEMENT", "ID_FOURN", "CPTE_PRESTATION", "HT", "AUTRES_TAXES",
                         "CPTE", "TTC", "CODE", "DENOMINATION"},
                        false)});
    // The query of these invoices returns no INFO_REGLEMENT. The null payment column puts twelve
    // spaces there, which keeps the fields after it at the positions of the other three journals.
    add({Journal::AttachedInvoices, QStringLiteral("_FDD.txt"), 376,
         QStringLiteral("Exportation des écritures des factures jointes avec succès"),
         QStringLiteral("NUM_FACT"), QStringLiteral("la facture jointe"), false, true,
         documentFields({"ID_DD", nullptr, "ID_FOURN", "CPTE_DEBIT", "HT", "AUTRES_TAXES", "CPTE", "TTC",
                         "CODE", "DENOMINATION"},
                        false)});
    add({Journal::StockEntries,
         QStringLiteral("_ENS.txt"),
         204,
         QStringLiteral("Exportation des écritures de l'entrée en stock avec succès"),
         QStringLiteral("NUM_FACT"),
         piece,
         true,
         true,
         {journalText("ID_ENTET_ENTREE", 12), journalText("NUM_FACT", 12), journalDate("DATE_FACT"),
          journalText("CPTE_ACHAT", 12), journalText("CPTE_STOCK", 12), journalAmount("ACHAT"),
          journalText("TIERS", 128)}});
    const QString consumed = QStringLiteral("Exportation des écritures de consomations avec succès");
    add({Journal::ConsumptionPerDocument,
         QStringLiteral("_CON.txt"),
         70,
         consumed,
         QStringLiteral("NUM_FACT"),
         piece,
         true,
         true,
         {journalText("ID_ENTET_SORTIE", 12), journalText("NUM_FACT", 12), journalDate("DATE_FACT"),
          journalText("CPTE_STOCK", 12), journalText("CPTE_CONSO", 12), journalConsumption("CONSOMATION")}});
    // The two summary journals have no document number, so a refusal names the row by its stock
    // account. Their last flag is false because their sources take no dates.
    const QString pair = QStringLiteral("la ligne du compte de stock");
    add({Journal::ConsumptionPerMonth,
         QStringLiteral("_CNM.txt"),
         38,
         consumed,
         QStringLiteral("CPTE_STOCK"),
         pair,
         true,
         false,
         {journalText("MOIS", 2), journalText("CPTE_STOCK", 12), journalText("CPTE_CONSOM", 12),
          journalConsumption("CONSOM")}});
    // The monthly record without its two-character month: 38 - 2 = 36.
    add({Journal::ConsumptionOfYear,
         QStringLiteral("_CNA.txt"),
         36,
         consumed,
         QStringLiteral("CPTE_STOCK"),
         pair,
         true,
         false,
         {journalText("CPTE_STOCK", 12), journalText("CPTE_CONSOM", 12), journalConsumption("CONSOM")}});
    add({Journal::Settlements,
         QStringLiteral("_REG.txt"),
         212,
         QStringLiteral("Exportation des écritures de règlements clients et fournisseurs avec succès"),
         QStringLiteral("NUM_REGL"),
         QStringLiteral("le règlement"),
         false,
         true,
         {journalText("NUM_REGL", 12), journalDate("DATE_REGL"), journalText("CODE_TIERS", 12),
          journalText("CPTE_CLIENT", 12), journalText("CPTE_TRESOR", 12), journalText("NUM_CHEQUE", 7),
          journalAmount("MONTANT"), journalText("TYPE_REG", 1), journalText("TIERS", 128)}});
    add({Journal::Expenses,
         QStringLiteral("_DEP.txt"),
         339,
         QStringLiteral("Exportation des écritures de dépenses avec succès"),
         QStringLiteral("NUM_DEPENSE"),
         QStringLiteral("la dépense"),
         false,
         true,
         {journalText("NUM_DEPENSE", 12), journalDate("DATE_DEP"), journalText("CPTE_CHARGE", 12),
          journalText("CPTE_TRESOR", 12), journalText("NUM_CHEQUE", 7), journalAmount("MONTANT"),
          journalText("LIBELLE", 128), journalText("CODE_TIERS", 12), journalText("TIERS", 128)}});
    // The transfer account sits between row columns but comes from the settings, so it is the same
    // on each line. Four fields of 12, then 10, 7 and 18 make 83.
    add({Journal::FundTransfers,
         QStringLiteral("_VIR.txt"),
         83,
         QStringLiteral("Exportation des écritures de virements de fonds avec succès"),
         QStringLiteral("NUM_VIR"),
         QStringLiteral("le virement"),
         false,
         true,
         {journalText("NUM_VIR", 12), journalDate("DATE_VIR"), journalText("CPTE_CREDIT", 12),
          journalText("CPTE_DEBIT", 12), journalSetting("CPTE_VIREMENT"), journalText("NUM_CHEQUE", 7),
          journalAmount("MONTANT")}});
    return m;
}

const std::map<Journal, JournalLayout>& journalLayoutTable()
{
    // Built at the first call and never changed afterwards, so the references returned by
    // journalLayout() and the field pointers held in the export's slots stay valid.
    static const std::map<Journal, JournalLayout> m = buildJournalLayouts();
    return m;
}

// The type of the value decides here, not the rule of the field. A null gives an empty text, which
// fieldText() then turns into "0" or spaces.
QString journalValueText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.userType() == qMetaTypeId<Money>())
        return amountText(value.value<Money>());
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    return value.toString();
}

} // namespace

const JournalLayout& journalLayout(Journal journal)
{
    // at() throws std::out_of_range for a journal that has no layout, so a new enum value needs an
    // entry in buildJournalLayouts().
    return journalLayoutTable().at(journal);
}

const std::vector<Journal>& allJournals()
{
    // The map is sorted by its key, so the list follows the order in which the enum declares the
    // journals.
    static const std::vector<Journal> all = [] {
        std::vector<Journal> v;
        for (const auto& [journal, layout] : journalLayoutTable())
            v.push_back(journal);
        return v;
    }();
    return all;
}

QString amountText(const Money& hundredths)
{
    const std::int64_t units = hundredths.units();
    // The smallest 64-bit value has no positive counterpart, and negating it directly would
    // overflow. Adding 1 first, negating, then adding 1 back as unsigned gives the right magnitude
    // for it too.
    const std::uint64_t magnitude = units < 0 ? std::uint64_t(-(units + 1)) + 1 : std::uint64_t(units);
    QString digits = QString::number(magnitude / std::uint64_t(Money::kScale));
    std::uint64_t fraction = magnitude % std::uint64_t(Money::kScale);
    if (fraction != 0) {
        // The fraction needs its leading zeros before the trailing ones are dropped. With a scale
        // of 10,000 and 4 decimals, 120,500 units give 12 and 500, padded to "0500" and trimmed to
        // "05", hence "12.05"; without the padding it would read "12.5".
        QString decimals = QStringLiteral("%1").arg(fraction, Money::kDecimals, 10, QLatin1Char('0'));
        while (decimals.endsWith(QLatin1Char('0')))
            decimals.chop(1);
        digits += QLatin1Char('.') + decimals;
    }
    return units < 0 ? QLatin1Char('-') + digits : digits;
}

QString fieldText(const JournalField& field, const QVariant& value)
{
    QString t;
    if (field.rule != FieldRule::Blank) {
        t = journalValueText(value);
        t.truncate(field.cut > 0 ? field.cut : field.width);
        // The test is on the text, so an empty string is written as "0" just like a null.
        if (field.rule == FieldRule::Amount && t.isEmpty())
            t = QStringLiteral("0");
    }
    // A line break or a tab typed into a name would split or shift the fixed-width record.
    for (QChar& c : t)
        if (c.unicode() < 0x20)
            c = QLatin1Char(' ');
    // Control characters were replaced one for one, so the length is still that of the cut text.
    // The last argument also cuts anything longer than the width, which keeps the following fields
    // in place.
    return t.leftJustified(field.width, QLatin1Char(' '), true);
}

} // namespace vorta::accounting
