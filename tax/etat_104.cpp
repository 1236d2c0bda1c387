/*
 * Reads the customer statement from a stored procedure into numbered rows, then sends them either
 * to a workbook, through a cursor over the caller's vector, or to a printed report, through an
 * in-memory source and named parameters. The workbook of tax id errors uses the same heading.
 * Fields are read by position, so a SELECT list and its q.value indexes must change together. The
 * print object owns the rows it binds, so it must stay alive until the report has run.
 */
#include "tax/etat_104.h"

#include "core/excel/workbook_export.h"
#include "core/money/format.h"

namespace vorta::tax {

namespace {

// The result goes into the FROM clause of readEtat104. The depot form alone contains :MAG, and the
// binding there depends on the same test; a new kind with other parameters must be handled in both
// places.
QString etat104Statement(Etat104Kind kind)
{
    // The procedure is chosen from this fixed list; the dates and the depot are parameters.
    switch (kind) {
    case Etat104Kind::Depot:
        return QStringLiteral("ETAT_104_MAGASIN(:D1, :D2, :MAG)");
    case Etat104Kind::Wholesale:
        return QStringLiteral("ETAT_104_GROS(:D1, :D2)");
    case Etat104Kind::Private:
        return QStringLiteral("ETAT_104_PART(:D1, :D2)");
    case Etat104Kind::All:
        break;
    }
    return QStringLiteral("ETAT_104(:D1, :D2)");
}

// 10 March 2026 gives "10/03/2026"; an invalid date gives an empty string.
QString dayText(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// The seven rows of the company's identity, the title over C4:G5, the period and the year.
excel::ExportOptions etat104Header(const Etat104Company& c, const QString& title)
{
    // Rows and columns count from 0 and both ends are included: block(3, 4, 2, 6) covers C4:G5.
    excel::ExportOptions options;
    auto block = [&](int row, int lastRow, int first, int last, const QString& text, double size, bool bold,
                     bool italic = false, bool centred = false) {
        excel::HeaderBlock b;
        b.firstRow = row;
        b.lastRow = lastRow;
        b.firstColumn = first;
        b.lastColumn = last;
        b.text = text;
        b.format.size = size;
        b.format.bold = bold;
        b.format.italic = italic;
        b.format.centred = centred;
        b.format.middle = row == 0 || centred;
        options.headerBlocks << b;
    };
    block(0, 0, 0, 3, QStringLiteral("Denomination : ") + c.denomination, 16, true);
    block(1, 1, 0, 3, QStringLiteral("Activité : ") + c.activity, 11, false);
    block(2, 2, 0, 3, QStringLiteral("Adresse : ") + c.address, 11, false);
    // The texts on the left of rows 3 to 5 stop at column 1, because the title holds columns 2 to
    // 6 of rows 3 and 4, and the period the same columns of row 5. A wider block here would
    // overlap them.
    block(3, 3, 0, 1, QStringLiteral("N° R.C. : ") + c.rc, 11, false);
    block(3, 4, 2, 6, title, 24, true, true, true);
    block(4, 4, 0, 1, QStringLiteral("N.I.F. : ") + c.nif, 11, false);
    block(5, 5, 0, 1, QStringLiteral("N° ARTICLE : ") + c.ai, 11, false);
    block(5, 5, 2, 6, QStringLiteral("PERIODE DU : %1 AU : %2").arg(dayText(c.yearFrom), dayText(c.yearTo)),
          11, false, false, true);
    block(6, 6, 0, 1, QStringLiteral("N° Télphone : ") + c.phone, 11, false);
    block(6, 6, 6, 7, QStringLiteral("EXERCICE : %1").arg(c.year), 11, false);
    options.rowHeights << std::pair{0, 40.0};
    for (int row = 1; row < 7; ++row)
        options.rowHeights << std::pair{row, 20.0};
    // The identity fills rows 0 to 6, so 7 is the first free row. Another identity row means
    // moving this and the height loop above.
    options.titleRow = 7;
    // Meant for rows with money columns; exportNifErrorsWorkbook, whose two columns are text,
    // switches it off in its own copy.
    options.columnSums = true;
    return options;
}

// A forward cursor over a vector it refers to but does not own: the vector must outlive it and
// keep its size while it is read. It starts before the first row, so next() has to return true
// before value() is called.
class Etat104Rows : public excel::RowSource
{
public:
    explicit Etat104Rows(const std::vector<Etat104Row>& rows) : m_rows(rows) {}
    QList<excel::ExportColumn> columns() const override
    {
        using C = excel::ExportColumn;
        // The position in this list is the index value() receives. Adding or moving a column means
        // renumbering the cases there, where the last column, TVA, is the default.
        return {{"NUM_REC", "N°", C::Integer},
                {"DENOMINATION", "CLIENTS", C::Text},
                {"ADRESSE", "ADRESSES", C::Text},
                {"I_F", "I.F.", C::Text},
                {"AI", "AI", C::Text},
                {"R_C", "R.C.", C::Text},
                {"HT", "HT", C::Money},
                {"TVA", "TVA", C::Money}};
    }
    // The first call moves from -1 to 0; with an empty vector 0 < 0 is false, so no row is read.
    bool next() override { return ++m_row < qsizetype(m_rows.size()); }
    QVariant value(int column) const override
    {
        const Etat104Row& r = m_rows[size_t(m_row)];
        switch (column) {
        case 0:
            return r.number;
        case 1:
            return r.denomination;
        case 2:
            return r.address;
        case 3:
            return r.nif;
        case 4:
            return r.ai;
        case 5:
            return r.rc;
        case 6:
            return QVariant::fromValue(r.ht);
        default:
            return QVariant::fromValue(r.tva);
        }
    }
    qint64 rowCount() const override { return qint64(m_rows.size()); }

private:
    const std::vector<Etat104Row>& m_rows;
    qsizetype m_row = -1;
};

// The same kind of cursor for the tax id errors, under the same conditions: a borrowed vector, and
// next() before value().
class NifErrorRows : public excel::RowSource
{
public:
    explicit NifErrorRows(const std::vector<NifError>& rows) : m_rows(rows) {}
    QList<excel::ExportColumn> columns() const override
    {
        return {{"denomination", "DENOMINATIONS", excel::ExportColumn::Text},
                {"nif", "N.I.F.", excel::ExportColumn::Text}};
    }
    bool next() override { return ++m_row < qsizetype(m_rows.size()); }
    QVariant value(int column) const override
    {
        const NifError& e = m_rows[size_t(m_row)];
        return column == 0 ? e.denomination : e.nif;
    }
    qint64 rowCount() const override { return qint64(m_rows.size()); }

private:
    const std::vector<NifError>& m_rows;
    qsizetype m_row = -1;
};

} // namespace

std::vector<Etat104Row> readEtat104(db::Transaction& tr, Etat104Kind kind, const QDate& from, const QDate& to,
                                    qint64 depot)
{
    // HT > 0 also drops customers whose HT is null, since a comparison with null is not true in
    // SQL. There is no ORDER BY, so the rows come in the order the procedure gives them.
    db::Query q(tr, QStringLiteral("SELECT ID_CLIENT, DENOMINATION, ADRESSE, R_C, DATE_RC, I_F, NIS, AI, AV, "
                                   "TVAAV, CA, TVACA, HT, TVA, SERVICE_GESTION FROM %1 WHERE HT > 0")
                        .arg(etat104Statement(kind)));
    q.bind(QStringLiteral("D1"), from);
    q.bind(QStringLiteral("D2"), to);
    // The other statements have no :MAG, so the depot is bound for this kind alone and ignored for
    // the rest.
    if (kind == Etat104Kind::Depot)
        q.bind(QStringLiteral("MAG"), depot);
    q.open();
    std::vector<Etat104Row> rows;
    while (q.next()) {
        Etat104Row r;
        // Taken before the row is added: with 0 rows stored the number is 1, with 4 it is 5. The
        // filter is in the query, so the numbering has no gaps.
        r.number = int(rows.size()) + 1;
        r.customer = q.value(0).toLongLong();
        r.denomination = q.value(1).toString();
        r.address = q.value(2).toString();
        r.rc = q.value(3).toString();
        r.rcDate = q.value(4).toDate();
        r.nif = q.value(5).toString();
        r.nis = q.value(6).toString();
        r.ai = q.value(7).toString();
        r.av = moneyFromVariant(q.value(8));
        r.tvaav = moneyFromVariant(q.value(9));
        r.ca = moneyFromVariant(q.value(10));
        r.tvaca = moneyFromVariant(q.value(11));
        r.ht = moneyFromVariant(q.value(12));
        r.tva = moneyFromVariant(q.value(13));
        r.service = q.value(14).toString();
        rows.push_back(std::move(r));
    }
    return rows;
}

void exportEtat104Workbook(const QString& path, const std::vector<Etat104Row>& rows,
                           const Etat104Company& company, excel::DesktopOpener* opener)
{
    Etat104Rows source(rows);
    excel::exportToWorkbook(source, path, etat104Header(company, QStringLiteral("ETAT DETAILLE DES CLIENTS")),
                            nullptr, opener);
}

void exportNifErrorsWorkbook(const QString& path, const std::vector<NifError>& errors,
                             const Etat104Company& company, excel::DesktopOpener* opener)
{
    NifErrorRows source(errors);
    excel::ExportOptions options = etat104Header(company, QStringLiteral("ETAT DES N.I.F. ERROGNES"));
    options.columnSums = false;
    excel::exportToWorkbook(source, path, options, nullptr, opener);
}

Etat104Depot readMainDepot(db::Transaction& tr)
{
    Etat104Depot d;
    // FIRST 1 keeps a single depot even if several are flagged 'O'. If none is, the strings stay
    // empty and the caller gets a blank depot rather than an error.
    db::Query q(tr, QStringLiteral("SELECT FIRST 1 BP, DIRECTION, INSPECTION, ADRESSE, ACTIVITE, A_I, I_F "
                                   "FROM MAGAZINS WHERE INITIAL = 'O'"));
    q.open();
    if (q.next()) {
        d.bp = q.value(0).toString();
        d.direction = q.value(1).toString();
        d.inspection = q.value(2).toString();
        d.address = q.value(3).toString();
        d.activity = q.value(4).toString();
        d.ai = q.value(5).toString();
        d.nif = q.value(6).toString();
    }
    return d;
}

Etat104Depot readDepot(db::Transaction& tr, qint64 depot)
{
    Etat104Depot d;
    // The LEFT JOIN keeps a depot that has no matching commune; only its commune is then empty. An
    // unknown id gives a wholly blank result. The tax office fields are not read here, as the
    // depot layout is not given them.
    db::Query q(tr, QStringLiteral("SELECT M.ACTIVITE, M.ADRESSE, M.RC, M.A_I, M.I_F, M.TELEPHONE, C.COMMUNE "
                                   "FROM MAGAZINS M LEFT JOIN COMMUNES C ON C.ID_COM = M.ID_COMMUNE "
                                   "WHERE M.ID_MAG = :ID"));
    q.bind(QStringLiteral("ID"), depot);
    q.open();
    if (q.next()) {
        d.activity = q.value(0).toString();
        d.address = q.value(1).toString();
        d.rc = q.value(2).toString();
        d.ai = q.value(3).toString();
        d.nif = q.value(4).toString();
        d.phone = q.value(5).toString();
        d.commune = q.value(6).toString();
    }
    return d;
}

Etat104Print::~Etat104Print()
{
    // The runner is only referenced here and can outlive this object, while the rows are freed
    // with it; unbinding first keeps the runner from holding a pointer to freed rows.
    m_runner.unbindSource(QStringLiteral("ETAT_104"));
}

QString Etat104Print::prepare(Etat104Kind kind, const std::vector<Etat104Row>& rows,
                              const Etat104Depot& depot, const Etat104Company& company, const QDate& from,
                              const QDate& to, bool withService)
{
    // The names pair by position with the eleven values of appendRow below, so both lists must
    // change together.
    m_rows = std::make_unique<report::MemoryDataSource>(QStringList{"NUM_REC", "DENOMINATION", "ADRESSE",
                                                                    "R_C", "DATE_RC", "I_F", "NIS", "AI",
                                                                    "HT", "TVA", "SERVICE_GESTION"});
    Money total;
    for (const Etat104Row& r : rows) {
        m_rows->appendRow({r.number, r.denomination, r.address, r.rc, r.rcDate, r.nif, r.nis, r.ai,
                           QVariant::fromValue(r.ht), QVariant::fromValue(r.tva), r.service});
        total += r.ht;
    }
    m_runner.bindSource(QStringLiteral("ETAT_104"), m_rows.get());
    auto set = [&](const char* name, const QString& value) {
        m_runner.setParameter(QString::fromLatin1(name), value);
    };
    set("annee", QString::number(company.year));
    set("au", dayText(to));
    // With no rows, "somme" is not set at all, rather than sent as a zero total.
    if (!rows.empty())
        set("somme", formatNumber(total, QStringLiteral("#,0.00")));
    set("DU", dayText(from));
    set("AU", dayText(to));
    set("EXR", QStringLiteral("Exercice : %1").arg(company.year));
    set("ACTIVITE", depot.activity);
    set("ADRESSE", depot.address);
    // A depot's statement carries the depot's own identity, so it leaves before the company's
    // values are set; withService has no effect on this path.
    if (kind == Etat104Kind::Depot) {
        set("RC", depot.rc);
        set("A_I", depot.ai);
        set("I_F", depot.nif);
        set("TEL", depot.phone);
        set("COMMUNE", depot.commune);
        return QStringLiteral("ETAT_104_DEPOT");
    }
    // The statement goes to the tax office under the company's own name and identity numbers; the
    // main depot's stand in where the company file leaves them empty.
    const auto either = [](const QString& own, const QString& depots) {
        // The first argument wins unless it is empty or only spaces. The order differs by field:
        // the address is taken from the depot first, while the RC, the A_I and the tax id are
        // taken from the company first.
        return own.trimmed().isEmpty() ? depots : own;
    };
    set("RAISON", company.denomination);
    set("ADRESSE", either(depot.address, company.address));
    set("RC", either(company.rc, depot.rc));
    set("A_I", either(company.ai, depot.ai));
    set("INSPECTION", depot.inspection);
    set("DIRECTION", depot.direction);
    set("BP", depot.bp);
    set("If", either(company.nif, depot.nif));
    set("TITRE", kind == Etat104Kind::Private ? QStringLiteral("ETAT DETAILLE DES CLIENTS PARTICULIERS")
                                              : QStringLiteral("ETAT DETAILLE DES CLIENTS"));
    return withService ? QStringLiteral("ETAT_104_SG") : QStringLiteral("ETAT_104");
}

} // namespace vorta::tax
