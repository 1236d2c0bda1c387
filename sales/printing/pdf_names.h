#pragma once
// Names of the PDF files written by "Selection vers PDF": one file per document in the folder the
// user chose.
#include "documents/printing/pdf_names.h"

#include <QSet>
#include <QString>

namespace vorta::sales {

enum class PdfNaming {
    Invoice,      // "Dos_" + company code + "_Fact_" + document number + ".pdf"
    DeliveryNote, // "BL_" + document number + ".pdf"
};

// Safe name parts and paths that replace nothing, as every document family names its files.
using documents::fileNamePart;
using documents::freePdfPath;

// The file name of one document (no folder); the code and the number go through fileNamePart.
QString pdfFileName(PdfNaming naming, const QString& companyCode, const QString& number);

} // namespace vorta::sales
