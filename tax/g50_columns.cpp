/*
 * Builds, once, the list of the return's columns and an index by name, from fixed names and from
 * line codes joined to a prefix and a suffix. The TLS and VAT line lists feed that construction,
 * so adding a line code creates its columns and makes the code acceptable to a lookup. Code that
 * loads a return walks g50Columns, while code that builds a column name from a company code tests
 * it with g50Column.
 */
#include "tax/g50_columns.h"

#include "masterdata/g50_vat_lines.h"

#include <QHash>

namespace vorta::tax {

namespace {

using K = G50ColumnKind;

class G50ColumnTable
{
public:
    // In the calls below the third argument is the text size and the fourth the watching page, so
    // "0, 1" means no size and page 1. Totals are given no page: they are results, and a change to
    // them should not start a recalculation.
    G50ColumnTable()
    {
        add("ID_G50_2025", K::Key);
        add("TYPE_G50", K::Integer);
        add("M_T_G50", K::Text, 3);
        add("MOIS", K::Integer);
        add("ANNEE", K::Integer);
        add("PERIODE", K::Text, 20);
        add("DATE_SAISIE", K::Timestamp);
        for (const char* office : {"P1_DIRECTION", "P1_INSPECTION", "P1_RECETTE"})
            add(office, K::Text, 150);
        add("P1_PERIODE_A", K::Text, 50);
        add("P1_PERIODE_LE", K::Text, 50);
        add("MONTANT_A_PAYER", K::Amount);

        for (const char* l : {"L1", "L2", "L3", "L4"})
            add(QStringLiteral("P1_IBS_ICBS_%1_MT").arg(l), K::Amount, 0, 1);
        add("P1_IBS_ICBS_TOT_MT", K::Amount);
        for (const char* l : {"E1M30", "E1M40"}) {
            add(QStringLiteral("P1_IRS_%1_BASE").arg(l), K::Amount, 0, 1);
            add(QStringLiteral("P1_IRS_%1_TX").arg(l), K::Rate, 0, 1);
            add(QStringLiteral("P1_IRS_%1_MT").arg(l), K::Amount, 0, 1);
        }
        add("P1_IRS_TOT_MT", K::Amount);
        add("P1_IRG_BIC_BNC_RA_ACPT_MT", K::Amount, 0, 1);
        add("P1_IRG_BIC_BNC_RA_SOLD_MT", K::Amount, 0, 1);
        add("P1_IRG_BIC_BNC_RA_TOT_MT", K::Amount);
        for (const char* l : {"E1L20", "E1L30", "E1L40", "E1L60", "ETRANG", "E1L80"}) {
            add(QStringLiteral("P1_IRG_%1_BASE").arg(l), K::Amount, 0, 1);
            add(QStringLiteral("P1_IRG_%1_MT").arg(l), K::Amount, 0, 1);
        }
        add("P1_IRG_TOT_MT", K::Amount);

        // Eleven monthly lines with three parts make 33 columns, such as P2_M_TRANSP_CA. TRANSP is
        // also an instalment line; the prefixes P2_M_ and P2_A_ keep the two apart.
        for (const QString& l : tlsMonthlyLines())
            for (const char* part : {"CA", "BASE", "MT"})
                add(QStringLiteral("P2_M_%1_%2").arg(l, part), K::Amount, 0, 2);
        for (const QString& l : tlsInstalmentLines())
            for (const char* part : {"CA", "BASE", "MT"})
                add(QStringLiteral("P2_A_%1_%2").arg(l, part), K::Amount, 0, 2);
        for (const char* part : {"P2_TOTAL_CA_5", "P2_TOTAL_BASE_5", "P2_TOTAL_MT_5"})
            add(part, K::Amount);

        for (const char* family : {"TIMBRE", "AUTRES"}) {
            for (const char* l : {"L1", "L2", "L3"}) {
                const QString line = QStringLiteral("P3_%1_%2").arg(family, l);
                add(line + "_LIB", K::Text, 255);
                add(line + "_CA", K::Amount, 0, 3);
                add(line + "_TX", K::Rate, 0, 3);
                add(line + "_MT", K::Amount, 0, 3);
            }
            add(QStringLiteral("P3_%1_TOT_MT").arg(family), K::Amount);
        }

        for (const QString& l : vatLines()) {
            for (const char* part : {"CATOT", "CAEXO", "CAIMP"})
                add(QStringLiteral("P4_A_%1_%2").arg(l, part), K::Amount, 0, 4);
            add(QStringLiteral("P4_A_%1_TX").arg(l), K::Rate, 0, 4);
            add(QStringLiteral("P4_A_%1_DRT").arg(l), K::Amount, 0, 4);
        }
        // Gives P4_B_E3B91_MT to P4_B_E3B96_MT, the deduction lines that page 4 adds up.
        for (int b = 91; b <= 96; ++b)
            add(QStringLiteral("P4_B_E3B%1_MT").arg(b), K::Amount, 0, 4);
        for (const char* part : {"CATOT", "CAEXO", "CAIMP", "DUS"})
            add(QStringLiteral("P4_C_TOT_DROITS_%1").arg(part), K::Amount);
        add("P4_C_E3B97_MT", K::Amount, 0, 4);
        add("P4_C_E3B98_MT", K::Amount, 0, 4);
        // P4_C_E3B99_PREC_RPT is the credit that the build of a later period reads back.
        for (const char* total :
             {"P4_C_TOT_A_RAPPEL", "P4_C_TOT_DED_B", "P4_C_E3B00_TVA_PAY", "P4_C_E3B99_PREC_RPT"})
            add(total, K::Amount);
    }

    std::vector<G50Column> columns;
    QHash<QString, int> byName;

private:
    // Names must be in capitals, because g50Column puts the name it looks for in capitals.
    void add(const QString& name, K kind, int size = 0, int page = 0)
    {
        // Taken before the push, the vector's size is the position of the new column. A position
        // stays right when the vector grows, where a pointer would not.
        byName.insert(name, int(columns.size()));
        columns.push_back({name, kind, size, page});
    }
};

const G50ColumnTable& g50ColumnTable()
{
    // Built on the first call and constant afterwards, so pointers returned by g50Column stay
    // valid until the program ends.
    static const G50ColumnTable t;
    return t;
}

} // namespace

const std::vector<G50Column>& g50Columns()
{
    return g50ColumnTable().columns;
}

const G50Column* g50Column(const QString& name)
{
    // Blanks around the name are dropped too: " mois " finds MOIS.
    const auto it = g50ColumnTable().byName.constFind(name.trimmed().toUpper());
    return it == g50ColumnTable().byName.constEnd() ? nullptr : &g50ColumnTable().columns[size_t(*it)];
}

const QStringList& tlsMonthlyLines()
{
    static const QStringList lines{"TRANSP", "MIN30", "MINSREF", "AAPINIMP", "ANDI",  "ANADE",
                                   "ANGEM",  "CNAC",  "INTRAG",  "INTERU",   "AUTRES"};
    return lines;
}

const QStringList& tlsInstalmentLines()
{
    static const QStringList lines{"TRANSP", "TRANREF", "TRANACP", "TRANSLD", "MINACT",
                                   "MINREF", "MINNOT",  "MINACP",  "MINSLD"};
    return lines;
}

const QStringList& vatLines()
{
    // Taken from the master data, so that the VAT lines offered there and the columns here share
    // one list.
    static const QStringList lines = [] {
        QStringList codes;
        for (const masterdata::G50VatLine& l : masterdata::g50VatLines())
            codes << l.code;
        return codes;
    }();
    return lines;
}

// Rates count as amounts because they are set and read as Money too.
bool isAmountColumn(const G50Column& c)
{
    return c.kind == G50ColumnKind::Amount || c.kind == G50ColumnKind::Rate;
}

} // namespace vorta::tax
