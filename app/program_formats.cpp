#include "app/program_formats.h"

#include <QLocale>

namespace vorta {

void applyProgramFormats()
{
    // The C locale reads and writes "." as the decimal separator whatever the workstation's language;
    // date edits take kShortDateFormat explicitly.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    QLocale::setDefault(c);
}

} // namespace vorta
