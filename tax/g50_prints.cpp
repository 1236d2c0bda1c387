/*
 * Feeds the report runner with the data of the three G50 layouts and writes the VAT-recovery list
 * to a workbook. Each prepare method builds a fresh in-memory source, binds it under the name its
 * layout reads, sets the text parameters and returns the layout's name. The runner is given plain
 * pointers to sources that the G50Prints object owns, so that object must live until the preview
 * or rendering is over. The company identity comes from readG50Identity and is handed to both the
 * prints and the workbook export.
 */
#include "tax/g50_prints.h"

#include "core/excel/workbook_export.h"
#include "core/money/format.h"

namespace vorta::tax {

G50Identity readG50Identity(db::Transaction& tr, const QString& denomination, const QString& commune)
{
    G50Identity id;
    id.denomination = denomination;
    id.commune = commune;
    // The order of the selected columns is the index order of the value() calls below, so both
    // must change together.
    db::Query q(tr, QStringLiteral("SELECT FIRST 1 ADRESSE, A_I, I_F, NIN, BP, ACTIVITE, INSPECTION, RECETTE "
                                   "FROM MAGAZINS WHERE INITIAL = 'O'"));
    q.open();
    if (q.next()) {
        id.address = q.value(0).toString();
        id.ai = q.value(1).toString();
        id.nif = q.value(2).toString();
        id.nin = q.value(3).toString();
        id.bp = q.value(4).toString();
        id.activity = q.value(5).toString();
        id.inspection = q.value(6).toString();
        id.recette = q.value(7).toString();
    }
    return id;
}

G50Prints::G50Prints(report::ReportRunner& runner, G50Identity identity)
    : m_runner(runner), m_id(std::move(identity))
{
}

// The runner holds plain pointers to the sources, so they are unbound here, before the members
// that own them are destroyed. The runner must therefore still exist at this point. All three
// names are unbound, whether or not their print was prepared.
G50Prints::~G50Prints()
{
    for (const char* name : {"G50_2025", "RECAP", "RECUP_TVA"})
        m_runner.unbindSource(QString::fromLatin1(name));
}

QString G50Prints::prepareReturn(const G50Return& r)
{
    QStringList fields;
    QVariantList values;
    // Names and values are collected in one loop so that they stay in step. A column added to
    // g50Columns() reaches the layout without a change here.
    for (const G50Column& c : g50Columns()) {
        fields << c.name;
        values << r.value(c.name);
    }
    // This total is no stored column but is worked out for the print from the three stamp lines.
    // An empty line counts as 0: 1 000, empty and 250 give 1 250.
    fields << QStringLiteral("TOTAL_CA_TIMBRE");
    values << QVariant::fromValue(r.amount("P3_TIMBRE_L1_CA") + r.amount("P3_TIMBRE_L2_CA") +
                                  r.amount("P3_TIMBRE_L3_CA"));
    m_return = std::make_unique<report::MemoryDataSource>(fields);
    m_return->appendRow(values);
    m_runner.bindSource(QStringLiteral("G50_2025"), m_return.get());
    m_runner.setParameter(QStringLiteral("A_I"), m_id.ai);
    m_runner.setParameter(QStringLiteral("NIN"), m_id.nin);
    m_runner.setParameter(QStringLiteral("I_F"), m_id.nif);
    m_runner.setParameter(QStringLiteral("BP"), m_id.bp);
    m_runner.setParameter(QStringLiteral("ACTIVITE"), m_id.activity);
    m_runner.setParameter(QStringLiteral("ADRESSE"), m_id.address);
    m_runner.setParameter(QStringLiteral("DENOMINATION"), m_id.denomination);
    return QStringLiteral("G50_2025");
}

QString G50Prints::prepareRecap(const QString& periodText, const std::vector<G50Return>& returns)
{
    m_recap = std::make_unique<report::MemoryDataSource>(
        QStringList{"LIBELLE", "IRG", "TLS", "TIMBRE", "TVA", "TOTAL"});
    for (const G50Return& r : returns) {
        // IRG groups the four totals of page 1, TLS is the total of page 2, TIMBRE joins the stamp
        // duty with the other taxes of page 3, and TVA is the VAT to pay. These are the eight
        // amounts updateAmountToPay() adds, so the four columns add up to TOTAL for a return whose
        // rules have run.
        m_recap->appendRow(
            {g50TypeLabel(r.integer("TYPE_G50")),
             QVariant::fromValue(r.amount("P1_IBS_ICBS_TOT_MT") + r.amount("P1_IRS_TOT_MT") +
                                 r.amount("P1_IRG_BIC_BNC_RA_TOT_MT") + r.amount("P1_IRG_TOT_MT")),
             QVariant::fromValue(r.amount("P2_TOTAL_MT_5")),
             QVariant::fromValue(r.amount("P3_TIMBRE_TOT_MT") + r.amount("P3_AUTRES_TOT_MT")),
             QVariant::fromValue(r.amount("P4_C_E3B00_TVA_PAY")),
             QVariant::fromValue(r.amount("MONTANT_A_PAYER"))});
    }
    m_runner.bindSource(QStringLiteral("RECAP"), m_recap.get());
    m_runner.setParameter(QStringLiteral("PERIODE"), periodText);
    m_runner.setParameter(QStringLiteral("DENOMINATION"), m_id.denomination);
    return QStringLiteral("RECAP_G50");
}

QString G50Prints::prepareRecovery(const QString& periodLabel, const QString& date,
                                   const std::vector<RecoveryLine>& lines, bool omitted)
{
    // The field HT receives the line's ttc amount, as in the workbook, where that column is
    // captioned TTC. The values appended below must keep the order of these names.
    m_recovery = std::make_unique<report::MemoryDataSource>(
        QStringList{"DENOMINATION", "ADRESSE", "RC", "NIF", "NIN", "NUM_FACT", "DATE_FACT", "HT", "TVA"});
    Money total;
    for (const RecoveryLine& l : lines) {
        m_recovery->appendRow({l.denomination, l.address, l.rc, l.nif, l.nin, l.number, l.date,
                               QVariant::fromValue(l.ttc), QVariant::fromValue(l.vat)});
        // The VAT is summed here because the layout takes its total as a formatted text parameter.
        total += l.vat;
    }
    m_runner.bindSource(QStringLiteral("RECUP_TVA"), m_recovery.get());
    m_runner.setParameter(QStringLiteral("periode"),
                          omitted ? periodLabel + QStringLiteral(" T.V.A. OMISE") : periodLabel);
    m_runner.setParameter(QStringLiteral("A"), m_id.commune);
    m_runner.setParameter(QStringLiteral("le"), date);
    m_runner.setParameter(QStringLiteral("totaltva"), formatNumber(total, QStringLiteral("#,0.00")));
    m_runner.setParameter(QStringLiteral("INSPECTION"), m_id.inspection);
    m_runner.setParameter(QStringLiteral("RECETTE"), m_id.recette);
    m_runner.setParameter(QStringLiteral("BP"), m_id.bp);
    m_runner.setParameter(QStringLiteral("ADRESSE"), m_id.address);
    m_runner.setParameter(QStringLiteral("A_I"), m_id.ai);
    m_runner.setParameter(QStringLiteral("I_F"), m_id.nif);
    m_runner.setParameter(QStringLiteral("NIN"), m_id.nin);
    m_runner.setParameter(QStringLiteral("DENOMINATION"), m_id.denomination);
    return QStringLiteral("RECUP_TVA");
}

QString g50TypeLabel(qint64 type)
{
    // Every value other than 1 and 2 takes the last label, including the 0 that integer() gives
    // for an empty TYPE_G50.
    return type == 1   ? QStringLiteral("G50 avec timbre")
           : type == 2 ? QStringLiteral("G50 sans timbre")
                       : QStringLiteral("G50 uniquement timbre");
}

// Looks up each variant in turn, so the result holds from none to three returns, and a variant
// that is not stored is skipped without leaving a gap.
std::vector<G50Return> periodReturns(db::Transaction& tr, const G50Period& period)
{
    std::vector<G50Return> returns;
    for (G50Type type : {G50Type::WithStamp, G50Type::WithoutStamp, G50Type::StampOnly})
        if (std::optional<G50Return> r = findG50Return(tr, period.kindLetter(), period.number, type))
            returns.push_back(std::move(*r));
    return returns;
}

namespace {

class RecoveryRows : public excel::RowSource
{
public:
    // Keeps a reference to the lines, not a copy: the vector must stay alive and unchanged until
    // the export has finished.
    explicit RecoveryRows(const std::vector<RecoveryLine>& lines) : m_lines(lines) {}
    QList<excel::ExportColumn> columns() const override
    {
        using C = excel::ExportColumn;
        // The position of a column in this list is its number in value(), so moving one means
        // moving its case as well.
        return {{"NIF", "NIF", C::Text},
                {"NIN", "NIN", C::Text},
                {"DENOMINATION", "DENOMINATION", C::Text},
                {"ADRESSE", "ADRESSE", C::Text},
                {"RC", "R.C.", C::Text},
                {"DATE_FACT", "DATE FACT", C::Date},
                {"NUM_FACT", "N° FACT", C::Text},
                {"HT", "TTC", C::Money},
                {"TVA", "TVA", C::Money}};
    }
    bool next() override { return ++m_row < qsizetype(m_lines.size()); }
    QVariant value(int column) const override
    {
        const RecoveryLine& l = m_lines[size_t(m_row)];
        switch (column) {
        case 0:
            return l.nif;
        case 1:
            return l.nin;
        case 2:
            return l.denomination;
        case 3:
            return l.address;
        case 4:
            return l.rc;
        case 5:
            return l.date;
        case 6:
            return l.number;
        case 7:
            return QVariant::fromValue(l.ttc);
        default:
            return QVariant::fromValue(l.vat);
        }
    }
    qint64 rowCount() const override { return qint64(m_lines.size()); }

private:
    const std::vector<RecoveryLine>& m_lines;
    qsizetype m_row = -1;
};

} // namespace

void exportRecoveryWorkbook(const QString& path, const std::vector<RecoveryLine>& lines,
                            const G50Identity& id, const QString& periodLabel, excel::DesktopOpener* opener)
{
    RecoveryRows rows(lines);
    const int width = int(rows.columns().size());
    const QStringList heading{
        QStringLiteral("DENOMINATION : ") + id.denomination,
        QStringLiteral("ADRESSE : ") + id.address,
        QStringLiteral("N.I.F. : ") + id.nif,
        QStringLiteral("N.I.N. : ") + id.nin,
        QStringLiteral("A.I. : ") + id.ai,
        QStringLiteral("B.P. : ") + id.bp,
        QStringLiteral("ETAT DE RECUPERATION TVA : PERIODE : ") + periodLabel,
    };
    excel::ExportOptions options;
    // Rows count from 0: the seven headings take rows 0 to 6, each spanning every exported column,
    // and row 7 stays empty before titleRow 8. A heading added to the list needs titleRow moved
    // with it.
    for (int i = 0; i < heading.size(); ++i) {
        excel::HeaderBlock b;
        b.firstRow = b.lastRow = i;
        b.firstColumn = 0;
        b.lastColumn = width - 1;
        b.text = heading[i];
        b.format.bold = i == 0;
        options.headerBlocks << b;
    }
    // Row 8 stays empty; the captions are on row 9.
    options.titleRow = 8;
    options.columnSums = true;
    excel::exportToWorkbook(rows, path, options, nullptr, opener);
}

} // namespace vorta::tax
