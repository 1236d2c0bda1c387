#pragma once
// The VAT lines of the G50 return (page 4, A), in form order: a company's VAT code (CODE_TVA.CODE)
// must be one of these codes for the return to give its sales a line. The return's columns and the
// VAT table's screen both read them here.
#include <QString>
#include <vector>

namespace vorta::masterdata {

struct G50VatLine
{
    QString code;  // "E3B11"
    QString label; // what the line declares
};

const std::vector<G50VatLine>& g50VatLines();
// The line a VAT code stands for, "E3B11 : Ventes de biens..." (the code compared without regard to
// case or surrounding blanks), or "Aucune ligne de la G50" for a code the return does not know.
QString g50VatLineOf(const QString& code);

} // namespace vorta::masterdata
