/*
 * Fills in the parts of a print layout that depend on the current sales header and company.
 * prepareRun reads the values once through readPageSetup and leaves applyPageSetup to the runner
 * as its before-run step, so the database reads are over before the layout is touched. A layout
 * without one of the named objects is simply left as it is there.
 */
#include "documents/printing/page_setup.h"

#include "core/report/company_pictures.h"

namespace vorta::documents {

namespace {

// An open dataset may still have no row to read, so fields are read here only after this test.
bool hasCurrentRow(const data::Dataset& d)
{
    return d.isActive() && d.recNo() >= 0;
}

// A literal text for a layout object: "[" would start an expression.
QString literal(const QString& text)
{
    // Only the opening bracket is doubled: "Zone [B]" becomes "Zone [[B]".
    QString out = text;
    out.replace(QLatin1String("["), QLatin1String("[["));
    return out;
}

// A depot text that says nothing: left empty, or "-" as a new company file's depot has it.
bool saysNothing(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() || t == QLatin1String("-");
}

} // namespace

QString issuerText(const QString& depotText, const QString& companyText)
{
    // When both texts say nothing the depot's stays, so "-" on both sides still gives "-".
    return saysNothing(depotText) && !saysNothing(companyText) ? companyText : depotText;
}

QString companyCode(TDM& dm)
{
    const data::Dataset& d = dm.DOSSIERS();
    return hasCurrentRow(d) ? d.field(QStringLiteral("CODE_DOS")).asString().trimmed() : QString();
}

PageSetup readPageSetup(TDM& dm)
{
    PageSetup s;
    const data::Dataset& header = dm.ENTET_SORTIES();
    if (header.isActive()) {
        try {
            const QVariant depot =
                hasCurrentRow(header) ? header.field(QStringLiteral("ID_MAGAZIN")).value() : QVariant();
            // Set before the depot is looked up: when no depot row is found the texts stay empty,
            // and applyPageSetup then blanks both memos instead of keeping their design text.
            s.headerOpen = true;
            if (depot.isValid() && !depot.isNull()) {
                db::Query q(dm.TR_VORTA,
                            QStringLiteral("select ACTIVITE, ADRESSE from MAGAZINS where ID_MAG = :ID"));
                q.bind(QStringLiteral("ID"), depot);
                q.open();
                if (q.next()) {
                    const data::Dataset& company = dm.DOSSIERS();
                    const auto companyText = [&company](const char* column) {
                        // A company row without this column gives an empty text, which issuerText
                        // treats as nothing to offer.
                        const data::Field* f =
                            hasCurrentRow(company) ? company.findField(QLatin1String(column)) : nullptr;
                        return f ? f->asString() : QString();
                    };
                    s.activite = issuerText(q.value(0).toString(), companyText("ACTIVITE"));
                    s.adresse = issuerText(q.value(1).toString(), companyText("ADRESSE"));
                }
            }
        } catch (const std::exception&) {
            // The memos keep their design rather than stop the print.
            s = PageSetup();
        }
    }
    // Read after the catch block, so the reset there cannot wipe the header size.
    const data::Dataset& company = dm.DOSSIERS();
    if (hasCurrentRow(company)) {
        if (const data::Field* pamp = company.findField(QStringLiteral("PAMP")); pamp && !pamp->isNull())
            s.headerSize = int(pamp->asInt());
    }
    return s;
}

void applyPageSetup(report::Layout& layout, const PageSetup& setup)
{
    if (setup.headerOpen) {
        if (report::ReportObject* memo = layout.findObject(QStringLiteral("Activite")))
            memo->text = literal(setup.activite);
        if (report::ReportObject* memo = layout.findObject(QStringLiteral("Adresse")))
            memo->text = literal(setup.adresse);
    }
    if (setup.headerSize > 0) {
        if (report::ReportObject* text = layout.findObject(QStringLiteral("DataText12")))
            text->font.setPointSize(setup.headerSize);
    }
}

void prepareRun(report::ReportRunner& runner, TDM& dm, const QString& archiveFolder)
{
    const PageSetup setup = readPageSetup(dm);
    // The values are captured by copy, since the step may run after this function has returned;
    // moving to another header row in between does not change what is printed.
    runner.setBeforeRun([setup](report::Layout& layout) { applyPageSetup(layout, setup); });
    report::setCompanyPictures(runner, archiveFolder, companyCode(dm));
}

} // namespace vorta::documents
