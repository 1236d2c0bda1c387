#pragma once
// The preview hook of a screen context in widget tests: each document a screen shows is written to a
// PDF and read back, as the user would read it.
#include "core/report/document.h"
#include "core/testing/pdf_text.h"

#include <QDir>
#include <QStringList>
#include <functional>

class QWidget;

namespace vorta::test {

// Appends to `texts` the text of each document shown (runs of blanks folded), in the order shown; the
// files go into `folder`, which must outlive the hook.
inline std::function<void(const report::Document&, QWidget*)> previewTexts(const QString& folder,
                                                                           QStringList& texts)
{
    return [folder, &texts](const report::Document& d, QWidget*) {
        const QString pdf = QDir(folder).filePath(QString::number(texts.size()) + QStringLiteral(".pdf"));
        d.writePdf(pdf);
        texts << pdfText(pdf).simplified();
    };
}

} // namespace vorta::test
