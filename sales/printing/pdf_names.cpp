/*
 * Builds a document's PDF name from its number and, for invoices, the company code: company 3 and
 * number 12 give Dos_3_Fact_12.pdf, or BL_12.pdf.
 */
#include "sales/printing/pdf_names.h"

namespace vorta::sales {

QString pdfFileName(PdfNaming naming, const QString& companyCode, const QString& number)
{
    if (naming == PdfNaming::DeliveryNote)
        return QStringLiteral("BL_") + fileNamePart(number) + QStringLiteral(".pdf");
    return QStringLiteral("Dos_") + fileNamePart(companyCode) + QStringLiteral("_Fact_") +
           fileNamePart(number) + QStringLiteral(".pdf");
}

} // namespace vorta::sales
