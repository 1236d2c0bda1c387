#pragma once
// The cross-tabs of the sales analysis and their workbooks (QtCore only): customers down, article
// families (ETAT_VENTES) or statistical articles (VENTES_CLIENTS_PRODUITS, _VAL) across. The
// database returns fixed numbered columns (QTE1 to QTE10, MNT1 to MNT40 and the total MNT41) in the
// order of a heading query (FAM_PROD_PERIODE, articles_sorties_periode); the headings name them and
// hide the ones that received nothing. Also the two sales workbooks written under the company's
// identity: the VAT-exempt sales (PRODUIT_FRANCHISE) and the sales cumulated per article
// (LISTE_VENTE_PRODUITS_CUMUL).
#include "core/excel/workbook_export.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace vorta {
class TDM;
}
namespace vorta::data {
class Dataset;
}

namespace vorta::sales::analysis {

inline constexpr int kFamilyColumns = 10;
inline constexpr int kArticleColumns = 40;
inline constexpr auto kArticleTotalField = "MNT41";
inline constexpr auto kArticleTotalCaption = "T O T A L";

// One column of a cross-tab as the screen shows it.
struct PivotHeading
{
    QString field;
    QString caption;
    bool visible = true;
};

// The columns of ETAT_VENTES (`fields` in order): the i-th quantity column QTEi is captioned with
// the i-th family name; a quantity column without a family, or whose family has no name, is hidden.
// The other columns keep their field names; the first one (the customer's key) is hidden.
QList<PivotHeading> familyHeadings(const QStringList& fields, const QStringList& families);

// The columns of the article cross-tabs: MNTi captioned with the first 20 characters of the i-th
// article's origin code, hidden when there is no such article or it has no code; MNT41 is
// "T O T A L"; the customer's columns keep their field names.
QList<PivotHeading> articleHeadings(const QStringList& fields, const QStringList& originCodes);

// Defines the cross-tabs, their heading queries and the two workbook queries in the data module
// (once; each takes DU and AU).
void ensurePivotQueries(TDM& dm);

enum class ArticlePivot { Quantities, Values };
// "VENTES_CLIENTS_PRODUITS" or "VENTES_CLIENTS_PRODUITS_VAL".
QString articlePivotDataset(ArticlePivot pivot);

// Reopens a dataset of this module on the period.
void openForPeriod(data::Dataset& ds, QDate du, QDate au);

// The family names heading ETAT_VENTES over the period (FAM_PROD_PERIODE reopened, at most ten, in
// ascending family id).
QStringList periodFamilies(TDM& dm, QDate du, QDate au);

// The origin codes (empty for an article without one) of the statistical articles heading the
// article cross-tabs over the period (articles_sorties_periode reopened, in ascending article id),
// every one of them, also those past the fortieth column.
QStringList periodArticleCodes(TDM& dm, QDate du, QDate au);

// The warning shown when the period has more statistical articles than the cross-tab has columns;
// empty when they fit.
QString tooManyArticlesWarning(int articles);

// The open company as its file row (DOSSIERS' current row) describes it; empty texts without a row.
struct CompanyRow
{
    QString denomination, activity, address, rc, nif, ai, nis, tel;
};
CompanyRow companyRow(TDM& dm);

// The seven rows written above an article cross-tab's table in its workbook (the company's identity,
// "ETAT VENTES" and the period as typed), the table's titles on the eighth.
excel::ExportOptions articlePivotExportOptions(const CompanyRow& company, const QString& duText,
                                               const QString& auText);

enum class SalesWorkbook { Exempt, Cumulated };
// "PRODUIT_FRANCHISE" or "LISTE_VENTE_PRODUITS_CUMUL".
QString salesWorkbookDataset(SalesWorkbook which);
inline constexpr auto kSalesWorkbookSheet = "Etat_des_ventes";
inline constexpr int kSalesWorkbookTitleRow = 8; // the ninth row
QStringList salesWorkbookHeaderLines(SalesWorkbook which, const CompanyRow& company, const QString& duText,
                                     const QString& auText);

// Opens the workbook's query on the period, writes it under its header lines (merged over the
// table), its titles bold and centred on the ninth row and a row of sums, and closes the query.
excel::ExportResult exportSalesWorkbook(TDM& dm, SalesWorkbook which, QDate du, QDate au,
                                        const QString& duText, const QString& auText, const QString& path,
                                        excel::DesktopOpener* opener = nullptr);

} // namespace vorta::sales::analysis
