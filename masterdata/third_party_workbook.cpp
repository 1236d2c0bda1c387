/*
 * Exports the third party list as a workbook headed by the company's identity. companyIdentity
 * reads that identity, thirdPartyListHeaderLines turns it into text lines, and
 * exportThirdPartyList passes them with the rows to the Excel exporter.
 */
#include "masterdata/third_party_workbook.h"

#include "core/dm/dataset_export.h"
#include "core/dm/tdm.h"

namespace vorta::masterdata {

CompanyIdentity companyIdentity(TDM& dm, const QString& companyCode)
{
    CompanyIdentity company;
    // Tested before the transaction is started, since the list database may not be connected.
    if (!dm.GEST_DOS.isConnected() || companyCode.isEmpty())
        return company;
    dm.T_GEST_DOS.ensureStarted();
    db::Query q(dm.T_GEST_DOS,
                QStringLiteral("SELECT DENOMINATION, ACTIVITE, ADRESSE, NIS, I_F, A_I FROM LISTE_DOS "
                               "WHERE CODE_DOS = :CODE"));
    q.bind(QStringLiteral("CODE"), companyCode);
    q.open();
    if (q.next()) {
        // The indexes follow the order of the SELECT list, so the two must change together.
        company.denomination = q.value(0).toString();
        company.activity = q.value(1).toString();
        company.address = q.value(2).toString();
        company.nis = q.value(3).toString();
        company.taxId = q.value(4).toString();
        company.articleNumber = q.value(5).toString();
    }
    return company;
}

QStringList thirdPartyListHeaderLines(const CompanyIdentity& company)
{
    // An empty value keeps its line, so the layout stays the same. These are seven lines, and
    // kThirdPartyListTitleRow leaves rows 0 to 7 above the titles; adding more than one means
    // moving that constant.
    return {company.denomination,
            QStringLiteral("ACTIVITE : ") + company.activity,
            QStringLiteral("ADRESSE : ") + company.address,
            QStringLiteral("N.I.S. : ") + company.nis,
            QStringLiteral("N.I.F. : ") + company.taxId,
            QStringLiteral("A.I.   : ") + company.articleNumber,
            QString::fromUtf8(kThirdPartyListSheet)};
}

excel::ExportResult exportThirdPartyList(data::Dataset& clients, const CompanyIdentity& company,
                                         const QString& path, excel::DesktopOpener* opener)
{
    // Comes before the row source is made, so that an edit in progress is dealt with before rows
    // are read.
    clients.checkBrowseMode();
    DatasetRowSource source(clients);
    excel::ExportOptions options;
    options.sheetName = QString::fromUtf8(kThirdPartyListSheet);
    options.headerLines = thirdPartyListHeaderLines(company);
    options.titleRow = kThirdPartyListTitleRow;
    options.boldCentredTitles = true;
    options.columnSums = true;
    return excel::exportToWorkbook(source, path, options, nullptr, opener);
}

} // namespace vorta::masterdata
