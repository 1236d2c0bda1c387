/*
 * Opens the per-rate turnover and VAT rows of a period and lays them out for print. vatRecap
 * picks, fills and opens one of two datasets kept in the data module, and the caller passes that
 * dataset on to vatRecapDocument. The depot given to the first and the label given to the second
 * must agree, since each makes its own choice between the all-depots and one-depot forms.
 */
#include "sales/printing/vat_recaps.h"

#include "core/dm/tdm.h"
#include "core/report/dataset_source.h"
#include "core/report/report_runner.h"

namespace vorta::sales {

using data::Dataset;

namespace {

// Fields and labels are set only when the dataset is first added; later calls return the existing
// one untouched, whatever `call` says.
Dataset& recapDataset(TDM& dm, const QString& name, const QString& call)
{
    if (Dataset* d = dm.findDataset(name))
        return *d;
    Dataset& d =
        dm.addDataset(name, TDM::On::Company,
                      {QStringLiteral("select * from ") + call, QStringLiteral("order by DATE_PIECE, NUM")});
    // Two column names differ from their headings: CA_07 and TVA_07 show as 09, CA_17 and TVA_17
    // as 19. Code must look fields up by column name.
    const QList<QPair<const char*, const char*>> labels{
        {"NUM", "N° FACT"},   {"DATE_PIECE", "DATE"}, {"CLIENT", "CLIENTS"}, {"CA_00", "CA TX 00"},
        {"TVA_00", "TVA 00"}, {"CA_07", "CA 09"},     {"TVA_07", "TVA 09"},  {"CA_17", "CA 19"},
        {"TVA_17", "TVA 19"}, {"CA", "CA"},           {"TVA", "TVA"}};
    for (const auto& [column, label] : labels)
        d.defineField(QLatin1String(column)).setDisplayLabel(QString::fromUtf8(label));
    d.defineField(QStringLiteral("ID_ENTETE")).setVisible(false);
    return d;
}

} // namespace

Dataset& vatRecap(TDM& dm, const QDate& from, const QDate& to, const QVariant& depot)
{
    Dataset& d = depot.isNull() ? recapDataset(dm, QLatin1String(kVatRecapLayout),
                                               QStringLiteral("FACT_TAUX_TVA(:D1, :D2)"))
                                : recapDataset(dm, QLatin1String(kDepotVatRecapLayout),
                                               QStringLiteral("FACT_TAUX_TVA_DEPOT(:ID_MAGAZIN, :D1, :D2)"));
    // The dataset is shared by name, so a new call replaces the rows an earlier caller was
    // reading.
    d.close();
    d.setParam(QStringLiteral("D1"), from);
    d.setParam(QStringLiteral("D2"), to);
    // The all-depots select has no :ID_MAGAZIN to fill.
    if (!depot.isNull())
        d.setParam(QStringLiteral("ID_MAGAZIN"), depot);
    d.open();
    return d;
}

QString recapPeriod(const QString& fromText, const QString& toText)
{
    return QStringLiteral("DU : ") + fromText + QStringLiteral(" AU : ") + toText;
}

QString recapDepotLabel(const QString& depotName)
{
    return QStringLiteral("DEPOT : ") + depotName;
}

report::Document vatRecapDocument(const report::ReportProject& project, Dataset& recap, const QString& period,
                                  const QString& depotLabel)
{
    report::ReportRunner runner(project);
    report::DatasetSource source(recap);
    // Both layouts read the rows as FACT_TAUX_TVA, whichever procedure gave them.
    runner.bindSource(QLatin1String(kVatRecapLayout), &source);
    runner.setParameter(QStringLiteral("PERIODE"), period);
    if (!depotLabel.isEmpty())
        runner.setParameter(QStringLiteral("MAGAZIN"), depotLabel);
    return runner.preview(depotLabel.isEmpty() ? QLatin1String(kVatRecapLayout)
                                               : QLatin1String(kDepotVatRecapLayout));
}

} // namespace vorta::sales
