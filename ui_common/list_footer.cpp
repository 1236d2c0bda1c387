/*
 * Puts a list's footer text on its label, or the exception's message when computing that text
 * throws a std::exception.
 */
#include "ui_common/list_footer.h"

#include <QLabel>
#include <exception>

namespace vorta::widgets {

void showFooter(QLabel& label, const data::Dataset& list, const documents::FooterSpec& spec)
{
    try {
        label.setText(documents::footerText(list, spec));
    } catch (const std::exception& e) {
        label.setText(QString::fromUtf8(e.what()));
    }
}

} // namespace vorta::widgets
