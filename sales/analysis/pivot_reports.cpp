/*
 * Defines the SQL datasets behind the cross-tabs and the two sales workbooks, opens them on a
 * period, and turns their raw columns into captions and an Excel layout. ensurePivotQueries has to
 * run before the cross-tab and workbook datasets are looked up by name. Names and columns meet by
 * position alone: periodFamilies and periodArticleCodes return lists whose i-th entry, blank or
 * not, belongs to the i-th numbered column, and the heading functions count on that.
 * exportSalesWorkbook runs the whole chain for one workbook, from the definitions to the closing
 * of the query.
 */
#include "sales/analysis/pivot_reports.h"

#include "core/db/database.h"
#include "core/dm/dataset_export.h"
#include "core/dm/tdm.h"
#include "sales/analysis/sales_analysis.h"

#include <QHash>

namespace vorta::sales::analysis {

namespace {

constexpr auto kAmount = "#,0.00";
constexpr int kOriginCodeWidth = 20;

// A dataset already in the module is returned as it stands, and the lines and amounts passed are
// then ignored. This is what lets ensurePivotQueries be called again before each use.
data::Dataset& ensure(TDM& dm, const QString& name, const QStringList& lines, const QStringList& amounts = {})
{
    if (dm.hasDataset(name))
        return dm.ds(name);
    data::Dataset& ds = dm.addDataset(name, TDM::On::Company, lines);
    for (const QString& f : amounts)
        ds.defineField(f).setDisplayFormat(QLatin1String(kAmount));
    return ds;
}

// Counts from 1 and includes `count`: numbered("MNT", 41) gives MNT1 to MNT41.
QStringList numbered(const char* prefix, int count)
{
    QStringList fields;
    for (int i = 1; i <= count; ++i)
        fields << QLatin1String(prefix) + QString::number(i);
    return fields;
}

// The number of a numbered column ("QTE3" -> 3), 0 for another field.
int columnNumber(const QString& field, const char* prefix)
{
    const QLatin1String p(prefix);
    if (!field.startsWith(p, Qt::CaseInsensitive))
        return 0;
    bool ok = false;
    // The whole rest of the name must be a number, so "QTE" alone or "QTE_X" gives 0. A signed
    // suffix would convert too, which is why the callers also test n > 0.
    const int n = field.mid(p.size()).toInt(&ok);
    return ok ? n : 0;
}

// A field the dataset does not have reads as an empty text, so a company table without one of
// these columns still gives a usable row.
QString text(const data::Dataset& ds, const char* field)
{
    const data::Field* f = ds.findField(QLatin1String(field));
    return f ? f->asString() : QString();
}

} // namespace

QList<PivotHeading> familyHeadings(const QStringList& fields, const QStringList& families)
{
    QList<PivotHeading> headings;
    for (int i = 0; i < fields.size(); ++i) {
        // Only position 0 starts hidden, whatever its name: the customer's key must stay the first
        // field of the query.
        PivotHeading h{fields[i], fields[i], i > 0};
        if (const int n = columnNumber(fields[i], "QTE"); n > 0 && n <= kFamilyColumns) {
            // Column numbers start at 1 and list positions at 0. With three families, QTE3 takes
            // families[2], while QTE4 finds none, keeps its field name as caption and is hidden.
            const QString name = n <= families.size() ? families[n - 1] : QString();
            h.caption = name.isEmpty() ? fields[i] : name;
            h.visible = !name.isEmpty();
        }
        headings << h;
    }
    return headings;
}

QList<PivotHeading> articleHeadings(const QStringList& fields, const QStringList& originCodes)
{
    QList<PivotHeading> headings;
    for (const QString& field : fields) {
        PivotHeading h{field, field, true};
        // Tested before the numbered columns because MNT41 carries the same prefix. Its number,
        // 41, is past kArticleColumns, so without this branch the total would be shown under its
        // bare field name.
        if (field.compare(QLatin1String(kArticleTotalField), Qt::CaseInsensitive) == 0) {
            h.caption = QString::fromLatin1(kArticleTotalCaption);
        } else if (const int n = columnNumber(field, "MNT"); n > 0 && n <= kArticleColumns) {
            // A code longer than 20 characters is cut for the caption only. Codes past the
            // fortieth in the list are never asked for here, since n stops at kArticleColumns;
            // tooManyArticlesWarning is what tells the user about them.
            const QString code =
                n <= originCodes.size() ? originCodes[n - 1].left(kOriginCodeWidth) : QString();
            h.caption = code.isEmpty() ? field : code;
            h.visible = !code.isEmpty();
        }
        headings << h;
    }
    return headings;
}

void ensurePivotQueries(TDM& dm)
{
    // ETAT_VENTES and the heading queries are the analysis datasets'.
    ensureSalesAnalysisDatasets(dm);
    // One more than the article columns, so that the total MNT41 gets the amount format as well.
    const QStringList mnt = numbered("MNT", kArticleColumns + 1);
    ensure(dm, QStringLiteral("VENTES_CLIENTS_PRODUITS"),
           {QStringLiteral("select * from VENTES_CLIENTS_PRODUITS (:DU, :AU)")}, mnt);
    ensure(dm, QStringLiteral("VENTES_CLIENTS_PRODUITS_VAL"),
           {QStringLiteral("select * from VENTES_CLIENTS_PRODUITS_VAL (:DU, :AU)")}, mnt);
    // The VAT-exempt sales per customer and designation; NUM_ORD is the row's place in the list.
    data::Dataset& exempt = ensure(
        dm, QStringLiteral("PRODUIT_FRANCHISE"),
        {QStringLiteral(
             "select row_number() over (order by C.DENOMINATION, C.ID_CLIENT, S.DESIGNATION) as NUM_ORD,"),
         QStringLiteral("C.DENOMINATION,"),
         QStringLiteral("cast(trim(coalesce(C.ADRESSE1, '') || ' ' || coalesce(C.ADRESSE2, '')) as "
                        "varchar(260)) as ADRESSE,"),
         QStringLiteral("C.I_F, iif(C.RC_AGR = 'REGISTRE', C.REF_RC, null) as RC,"),
         QStringLiteral("iif(C.RC_AGR = 'AGREMENT', C.REF_RC, null) as AGREMENT,"),
         QStringLiteral("S.DESIGNATION, sum(S.QUANTITE) as QUANTITE, sum(S.HT) as HT"),
         QStringLiteral("from SORTIES S join CLIENTS C on C.ID_CLIENT = S.ID_CLIENT"),
         QStringLiteral("where S.DATE_PIECE between :DU and :AU and S.TAUX_TVA = 0"),
         QStringLiteral("and S.DESTOCKER = 1 and S.AJOUTER_CREANCE = 1"),
         QStringLiteral(
             "group by C.ID_CLIENT, C.DENOMINATION, C.ADRESSE1, C.ADRESSE2, C.I_F, C.RC_AGR, C.REF_RC,"),
         QStringLiteral("S.DESIGNATION"), QStringLiteral("order by 1")},
        {QStringLiteral("HT")});
    // Set at each call, even when the dataset was already defined, unlike the formats given inside
    // ensure.
    exempt.defineField(QStringLiteral("NUM_ORD")).setDisplayLabel(QString::fromUtf8("N°"));

    // The net sales of the period per article (VENTES_LIGNES times SENS) that moved goods, as the
    // cross-tabs count them.
    ensure(
        dm, QStringLiteral("LISTE_VENTE_PRODUITS_CUMUL"),
        {QStringLiteral("select A.REF, A.DESIGNATION as PRODUIT, F.FAMILLE,"),
         QStringLiteral("sum(S.SENS * S.QUANTITE) as QTE, sum(S.SENS * S.HT) as HT, sum(S.SENS * S.TVA) as "
                        "TVA, sum(S.SENS * S.TTC) as TTC"),
         QStringLiteral("from VENTES_LIGNES S join ARTICLES A on A.ID_ART = S.ID_ARTICLE"),
         QStringLiteral("left join FAMILLES F on F.ID_FAMILLE = A.ID_FAMILLE"),
         QStringLiteral("where S.DATE_PIECE between :DU and :AU and S.DESTOCKER = 1"),
         QStringLiteral("group by A.ID_ART, A.REF, A.DESIGNATION, F.FAMILLE"),
         QStringLiteral("order by A.REF, A.DESIGNATION")},
        {QStringLiteral("HT"), QStringLiteral("TVA"), QStringLiteral("TTC")});
}

QString articlePivotDataset(ArticlePivot pivot)
{
    return pivot == ArticlePivot::Values ? QStringLiteral("VENTES_CLIENTS_PRODUITS_VAL")
                                         : QStringLiteral("VENTES_CLIENTS_PRODUITS");
}

void openForPeriod(data::Dataset& ds, QDate du, QDate au)
{
    // Closed first so that the open below runs the query again with the new dates. The parameter
    // names must stay those written in the SQL, :DU and :AU.
    ds.close();
    ds.setParam(QStringLiteral("DU"), du);
    ds.setParam(QStringLiteral("AU"), au);
    ds.open();
}

QStringList periodFamilies(TDM& dm, QDate du, QDate au)
{
    data::Dataset& families = openPeriodFamilies(dm, du, au);
    // All rows are brought in before the loop, which is bounded by the record count and reads by
    // row number without moving the cursor.
    families.fetchAll();
    QStringList names;
    // A family without a name still adds its empty text. Skipping it would shift the later names
    // one column to the left, over the quantities of another family.
    for (int r = 0; r < families.recordCount(); ++r)
        names << families.valueAt(r, families.field(QStringLiteral("FAMILLE")).index()).toString();
    // The dataset stays open after the call, placed on its first row.
    families.first();
    return names;
}

QStringList periodArticleCodes(TDM& dm, QDate du, QDate au)
{
    data::Dataset& articles = openStatisticalArticles(dm, du, au);
    articles.fetchAll();
    // The codes are read in one query and matched by article id in memory, instead of one query
    // per heading article. The filter on STATISTIQUE is the one the heading query uses too, so its
    // articles are covered.
    QHash<qint64, QString> codes;
    {
        db::Query q(dm.TR_VORTA,
                    QStringLiteral("select ID_ART, CODE_ORIGINE from ARTICLES where STATISTIQUE = 1"));
        q.open();
        while (q.next())
            codes.insert(q.value(0).toLongLong(), q.value(1).toString());
    }
    const int id = articles.field(QStringLiteral("ID_ARTICLE")).index();
    QStringList result;
    // An id without a code gives an empty text and keeps its place. For three articles with codes
    // A, none and C the result is "A", "", "C": articleHeadings then hides MNT2 and puts C over
    // MNT3.
    for (int r = 0; r < articles.recordCount(); ++r)
        result << codes.value(articles.valueAt(r, id).toLongLong());
    articles.first();
    return result;
}

QString tooManyArticlesWarning(int articles)
{
    // Forty articles still fit and give no text; from 41 on the warning is returned.
    if (articles <= kArticleColumns)
        return {};
    return QString::fromUtf8("La période compte %1 articles statistiques : seuls les %2 premiers ont leur "
                             "colonne. Le total de chaque client les compte tous.")
        .arg(articles)
        .arg(kArticleColumns);
}

CompanyRow companyRow(TDM& dm)
{
    data::Dataset& company = dm.DOSSIERS();
    // Opened only when needed and left open. When it is already open its cursor is not moved, so
    // the row read is the company currently selected.
    if (!company.isActive())
        company.open();
    CompanyRow row;
    if (company.isEmpty())
        return row;
    row.denomination = text(company, "DENOMINATION");
    row.activity = text(company, "ACTIVITE");
    row.address = text(company, "ADRESSE");
    row.rc = text(company, "R_C");
    row.nif = text(company, "I_F");
    row.ai = text(company, "A_I");
    row.nis = text(company, "NIS");
    row.tel = text(company, "TEL");
    return row;
}

excel::ExportOptions articlePivotExportOptions(const CompanyRow& company, const QString& duText,
                                               const QString& auText)
{
    excel::CellFormat title;
    title.bold = true;
    title.size = 16;
    title.middle = true;
    excel::CellFormat line;
    line.size = 11;
    excel::CellFormat heading;
    heading.bold = true;
    heading.italic = true;
    heading.size = 24;
    heading.centred = true;
    heading.middle = true;
    excel::CellFormat period = line;
    period.centred = true;

    excel::ExportOptions options;
    options.sheetName = QStringLiteral("Feuil1");
    options.dates = excel::DateMode::Text;
    options.columnSums = true;
    // Corners are row, column, row, column, counted from 0 with both ends included: 3, 2, 4, 6
    // covers C4 to G5. The blocks must not overlap, which is why the identity lines beside the
    // heading stop at the second column.
    auto block = [&](int r1, int c1, int r2, int c2, const QString& t, const excel::CellFormat& f) {
        options.headerBlocks.append({r1, c1, r2, c2, t, f});
    };
    block(0, 0, 0, 3, QStringLiteral("Denomination : ") + company.denomination, title);
    block(1, 0, 1, 3, QString::fromUtf8("Activité : ") + company.activity, line);
    block(2, 0, 2, 3, QStringLiteral("Adresse : ") + company.address, line);
    block(3, 0, 3, 1, QString::fromUtf8("N° R.C. : ") + company.rc, line);
    block(4, 0, 4, 1, QStringLiteral("N.I.F. : ") + company.nif, line);
    block(5, 0, 5, 1, QString::fromUtf8("N° ARTICLE : ") + company.ai, line);
    block(6, 0, 6, 1, QString::fromUtf8("N° Télphone : ") + company.tel, line);
    block(3, 2, 4, 6, QStringLiteral("ETAT VENTES"), heading);
    block(5, 2, 5, 6, QStringLiteral("PERIODE DU : ") + duText + QStringLiteral(" AU : ") + auText, period);
    // The first row is higher for its 16-point title. The others get 20 each, so the 24-point
    // heading, spread over two of them, has 40. The loop ends before row 7, which holds the
    // table's titles.
    options.rowHeights.append({0, 40});
    for (int r = 1; r < 7; ++r)
        options.rowHeights.append({r, 20});
    options.titleRow = 7;
    return options;
}

QString salesWorkbookDataset(SalesWorkbook which)
{
    return which == SalesWorkbook::Exempt ? QStringLiteral("PRODUIT_FRANCHISE")
                                          : QStringLiteral("LISTE_VENTE_PRODUITS_CUMUL");
}

QStringList salesWorkbookHeaderLines(SalesWorkbook which, const CompanyRow& company, const QString& duText,
                                     const QString& auText)
{
    // Both workbooks get seven lines. The titles sit at row index kSalesWorkbookTitleRow, 8, so
    // adding more than one line here means moving that constant as well.
    QStringList lines{company.denomination,
                      QStringLiteral("ACTIVITE : ") + company.activity,
                      QStringLiteral("ADRESSE : ") + company.address,
                      QStringLiteral("N.I.S. : ") + company.nis,
                      QStringLiteral("N.I.F. : ") + company.nif,
                      QStringLiteral("A.I.   : ") + company.ai};
    if (which == SalesWorkbook::Exempt)
        lines << QString::fromUtf8("Etat des ventes en Exonération du : ") + duText +
                     QStringLiteral(" au : ") + auText;
    else
        lines << QStringLiteral("Liste des tiers");
    return lines;
}

excel::ExportResult exportSalesWorkbook(TDM& dm, SalesWorkbook which, QDate du, QDate au,
                                        const QString& duText, const QString& auText, const QString& path,
                                        excel::DesktopOpener* opener)
{
    ensurePivotQueries(dm);
    const CompanyRow company = companyRow(dm);
    data::Dataset& query = dm.ds(salesWorkbookDataset(which));
    // The query takes the real dates, while duText and auText serve only for the header lines; the
    // caller has to keep the two in agreement.
    openForPeriod(query, du, au);
    // Closes the query on the normal return and also when the export throws. It is declared before
    // `source`, so it is destroyed after it: the row source never outlives the open query it
    // reads.
    struct Closing
    {
        data::Dataset& ds;
        ~Closing() { ds.close(); }
    } closing{query};
    DatasetRowSource source(query);
    excel::ExportOptions options;
    options.sheetName = QString::fromLatin1(kSalesWorkbookSheet);
    // Dates are written as date cells here, whereas the cross-tab workbook writes them as text.
    options.dates = excel::DateMode::DateCells;
    options.headerLines = salesWorkbookHeaderLines(which, company, duText, auText);
    options.titleRow = kSalesWorkbookTitleRow;
    options.boldCentredTitles = true;
    options.columnSums = true;
    return excel::exportToWorkbook(source, path, options, nullptr, opener);
}

} // namespace vorta::sales::analysis
