/*
 * Fills a copy of an Excel template with the current proforma and saves it in the template's
 * folder. writeProformaWorkbook finds the template, checks its sheet, then reads the customer and
 * lines from the database and bundles them with the header and company in a ProformaSource. One of
 * two fill functions turns that source into a map from cell position to value, and the map is then
 * written to the sheet in one pass. A missing template or sheet, and exceptions raised while
 * filling, are reported to the user and give an empty result.
 */
#include "sales/proformas/proforma_workbook.h"

#include "core/dm/tdm.h"
#include "core/excel/desktop_opener.h"
#include "core/excel/workbook_editor.h"
#include "core/money/amount_in_words.h"
#include "core/settings/path_builder.h"
#include "documents/document_data.h"

#include <QDir>
#include <QFileInfo>
#include <map>

namespace vorta::sales {

using data::Dataset;
using documents::currentValue;
using namespace proforma_texts;

namespace {

// Cells by (row, column), counted from 0.
using Cells = std::map<std::pair<int, int>, QVariant>;

// "C1" -> (0, 2).
std::pair<int, int> at(const char* cell)
{
    // The letters are read as a base-26 number with A as 1, then shifted to count from 0: "AA1"
    // gives 1, then 1 x 26 + 1 = 27, so column 26, row 0.
    const QString name = QString::fromLatin1(cell);
    int column = 0, i = 0;
    while (i < name.size() && name[i].isLetter())
        column = column * 26 + (name[i++].toUpper().unicode() - 'A' + 1);
    return {name.mid(i).toInt() - 1, column - 1};
}

int columnOf(char letter)
{
    return letter - 'A';
}

QString text(const QVariant& v)
{
    // Null and invalid values both become an empty string, so a missing column or row prints as
    // nothing.
    return v.isNull() ? QString() : v.toString().trimmed();
}

struct Row
{
    QVariantMap values;
    QString operator[](const char* column) const { return text(values.value(QLatin1String(column))); }
    QVariant value(const char* column) const { return values.value(QLatin1String(column)); }
};

// Reads the first row the query returns into a map by column name. The SQL must name its parameter
// :ID. When no row matches, the Row stays empty and its lookups give empty strings, so a proforma
// whose customer is not found is still written, with blank customer fields.
Row oneRow(db::Transaction& tr, const QString& sql, const QVariant& key)
{
    Row out;
    db::Query q(tr, sql);
    q.bind(QStringLiteral("ID"), key);
    q.open();
    if (q.next())
        for (int i = 0; i < int(q.columns().size()); ++i)
            out.values.insert(q.columns()[i].name, q.value(i));
    return out;
}

} // namespace

QString proformaTemplateName(ProformaWorkbookModel model)
{
    return model == ProformaWorkbookModel::Identity ? QStringLiteral("proforma.xlsx")
                                                    : QStringLiteral("proforma_societe.xlsx");
}

QString proformaWorkbookPath(const ProformaWorkbookPlace& place, qint64 number)
{
    // The code is checked on its own before it is joined in, then the whole name is checked again;
    // code "D01" and number 12 give PF_D01_12.xlsx.
    const QString code = checkedPathName(place.companyCode.trimmed(), PathNameKind::CompanyCode);
    const QString name =
        checkedPathName(QStringLiteral("PF_%1_%2").arg(code).arg(number), PathNameKind::FileName);
    return QDir(place.programFolder).filePath(name + QStringLiteral(".xlsx"));
}

namespace {

// What the proforma's cells are filled from: its header, the company, the customer, the lines and the
// total in words.
struct ProformaSource
{
    // Borrowed, like company and lines: the datasets and the query must outlive this object, and
    // the header must stay on the same row while the cells are filled.
    const Dataset& h;
    const Dataset& company;
    Row customer;
    // A fill function reads this query to its end, so one source serves one fill.
    db::Query& lines;
    QString words;
    qint64 number = 0;

    QVariant hv(const char* column) const { return h.field(QLatin1String(column)).value(); }
    QVariant money(const char* column) const
    {
        return QVariant::fromValue(h.field(QLatin1String(column)).asMoney());
    }
    QString co(const char* column) const { return text(currentValue(company, QLatin1String(column))); }
};

// The template of the model in the program folder, the .xls of the same name when the .xlsx is missing;
// empty (and said) when neither is there. Its file name with it.
std::optional<std::pair<QString, QString>>
proformaTemplate(ProformaWorkbookModel model, const ProformaWorkbookPlace& place, UserInteraction& ui)
{
    QString templateName = proformaTemplateName(model);
    QString templatePath = QDir(place.programFolder).filePath(templateName);
    if (QFileInfo::exists(templatePath))
        return std::pair{templateName, templatePath};
    // completeBaseName drops just the last suffix, so proforma.xlsx becomes proforma.xls; the
    // returned name is then the one shown if the sheet is missing.
    templateName = QFileInfo(templateName).completeBaseName() + QStringLiteral(".xls");
    templatePath = QDir(place.programFolder).filePath(templateName);
    if (QFileInfo::exists(templatePath))
        return std::pair{templateName, templatePath};
    ui.error(QString::fromUtf8(kTemplateMissing));
    return std::nullopt;
}

// The identity model: the company's and the customer's identities, the lines from row 15, the totals.
void identityCells(const ProformaSource& p, Cells& cells)
{
    const auto put = [&](const char* cell, const QVariant& value) { cells[at(cell)] = value; };
    const Row& customer = p.customer;
    put("C1", p.co("DENOMINATION"));
    put("C2", p.co("ADRESSE"));
    put("C3", p.co("ACTIVITE"));
    put("C4", QStringLiteral("Tél. : ") + p.co("TEL") + QStringLiteral(" Fax : ") + p.co("FAX") +
                  QStringLiteral(" email : ") + p.co("MAIL"));
    put("A8", QStringLiteral("R.C. : ") + p.co("R_C"));
    put("A9", QStringLiteral("I.F. : ") + p.co("I_F"));
    put("A10", QStringLiteral("A.I. : ") + p.co("A_I"));
    put("A11", QStringLiteral("R.I.B. : ") + p.co("RIB"));
    put("A13", QStringLiteral("Facture Proforma N° : ") + QString::number(p.number) + QStringLiteral("/") +
                   text(p.hv("BIS")));
    put("F6", customer["DENOMINATION"]);
    put("F7", customer["ADRESSE1"]);
    put("F8", customer["ACTIVITE"]);
    // Unlike the company's labels, these appear just when the customer has a value; otherwise the
    // cell is left out of the map and keeps what the template holds.
    if (!customer["REF_RC"].isEmpty())
        put("F9", QStringLiteral("R.C. : ") + customer["REF_RC"]);
    if (!customer["I_F"].isEmpty())
        put("F10", QStringLiteral("I.F. : ") + customer["I_F"]);
    if (!customer["AI"].isEmpty())
        put("F11", QStringLiteral("A.I. : ") + customer["AI"]);
    // Counted from 0, so the first line lands on worksheet row 16, whereas put() takes cell names
    // as Excel shows them.
    int row = 15;
    while (p.lines.next()) {
        // The indexes follow the select in writeProformaWorkbook: 0 REF, 1 DESIGNATION, 2 UNITE, 3
        // QTE, 4 PRIX_U, 5 HT, 6 TAUX_TVA. Reordering that select shifts the columns here and in
        // companyCells.
        cells[{row, columnOf('A')}] = text(p.lines.value(0));
        cells[{row, columnOf('B')}] = text(p.lines.value(1));
        cells[{row, columnOf('E')}] = text(p.lines.value(2));
        cells[{row, columnOf('F')}] = p.lines.value(3).toDouble();
        cells[{row, columnOf('G')}] = QVariant::fromValue(moneyFromVariant(p.lines.value(4)));
        cells[{row, columnOf('H')}] = QVariant::fromValue(moneyFromVariant(p.lines.value(5)));
        cells[{row, columnOf('I')}] = QVariant::fromValue(moneyFromVariant(p.lines.value(6)));
        ++row;
    }
    // The totals after the lines: a proforma longer than the template's table runs under them.
    put("H36", p.money("TOTAL_HT"));
    put("H37", p.money("TOTAL_TVA"));
    put("H38", p.money("TOTAL_TTC"));
    put("H39", p.money("TIMBRE"));
    put("H40", p.money("REMISE"));
    put("H41", p.money("TOTAL_FACTURE"));
    put("A38", p.words);
}

// The company model: the number and date, the customer's name, the lines from row 13, the totals.
void companyCells(const ProformaSource& p, Cells& cells)
{
    const auto put = [&](const char* cell, const QVariant& value) { cells[at(cell)] = value; };
    const QDate date = p.h.field(QStringLiteral("DATE_FACT")).asDate();
    // The year is padded to four digits; an invalid date has year 0, which gives "/0000" here and
    // no date text in E9.
    put("A9", QStringLiteral("Facture Proforma N° ") + QString::number(p.number) + QStringLiteral("/") +
                  QString::number(date.year()).rightJustified(4, QLatin1Char('0')));
    put("E9", p.co("COMMUNE") + QStringLiteral(" le : ") + date.toString(QStringLiteral("dd/MM/yyyy")));
    put("E10", QStringLiteral("Client: ") + p.customer["DENOMINATION"]);
    int row = 13;
    while (p.lines.next()) {
        cells[{row, columnOf('A')}] = text(p.lines.value(0));
        // Index 7 is FULL_DESIGNATION, the text stored on the line itself, where the identity
        // model prints the article's DESIGNATION.
        cells[{row, columnOf('B')}] = text(p.lines.value(7));
        cells[{row, columnOf('E')}] = p.lines.value(3).toDouble();
        cells[{row, columnOf('F')}] = QVariant::fromValue(moneyFromVariant(p.lines.value(4)));
        cells[{row, columnOf('G')}] = QVariant::fromValue(moneyFromVariant(p.lines.value(5)));
        ++row;
    }
    put("G18", p.money("TOTAL_HT"));
    put("G19", p.money("TOTAL_TVA"));
    put("G20", p.money("TOTAL_FACTURE"));
    put("A21", QStringLiteral(" Arrêté la présente facture  proforma a la somme de : ") + p.words);
}

} // namespace

std::optional<QString> writeProformaWorkbook(TDM& dm, UserInteraction& ui, ProformaWorkbookModel model,
                                             const ProformaWorkbookPlace& place, excel::DesktopOpener* opener,
                                             const std::optional<QString>& officeProgram)
{
    const Dataset& h = dm.ds(QStringLiteral("ENTET_PROFORMA"));
    // Without a current proforma nothing is written and no message is shown.
    if (!documents::hasCurrentRow(h))
        return std::nullopt;
    const auto found = proformaTemplate(model, place, ui);
    if (!found)
        return std::nullopt;
    const auto& [templateName, templatePath] = *found;
    try {
        const qint64 number = h.field(QStringLiteral("NUM_FACT")).asInt();
        const QString path = proformaWorkbookPath(place, number);

        // The copy is the template itself with the proforma's cells set on its sheet: its other
        // sheets, styles, merges, widths and formulas stay as the company laid them out.
        excel::WorkbookEditor book(templatePath, officeProgram);
        // Checked before the queries run, so a template without the sheet costs no database work
        // and leaves no copy.
        const std::optional<int> sheet = book.sheetIndex(QString::fromLatin1(kSheetName));
        if (!sheet) {
            ui.error(QString::fromUtf8(kSheetMissing).arg(templateName));
            return std::nullopt;
        }

        db::Transaction& tr = dm.TR_VORTA;
        // The left joins keep a line whose article or unit is not found; its reference or unit
        // then prints empty.
        db::Query lines(
            tr, QStringLiteral("select A.REF, A.DESIGNATION, U.UNITE, L.QTE, L.PRIX_U, L.HT, L.TAUX_TVA, "
                               "L.FULL_DESIGNATION from LIGNES_PROFORMA L "
                               "left join ARTICLES A on A.ID_ART = L.ID_ART "
                               "left join UNITES U on U.ID_UNITE = L.ID_UNITE "
                               "where L.ID_ENTET = :ID order by L.ID_L_PROF"));
        const ProformaSource source{h,
                                    dm.DOSSIERS(),
                                    oneRow(tr, QStringLiteral("select * from CLIENTS where ID_CLIENT = :ID"),
                                           h.field(QStringLiteral("ID_CLIENT")).value()),
                                    lines,
                                    convertir(h.field(QStringLiteral("TOTAL_FACTURE")).asMoney()),
                                    number};
        // The source holds a reference to lines, so binding and opening here, after it is built,
        // still reaches the fill functions.
        lines.bind(QStringLiteral("ID"), source.hv("ID_PROF"));
        lines.open();
        Cells cells;
        if (model == ProformaWorkbookModel::Identity)
            identityCells(source, cells);
        else
            companyCells(source, cells);

        // Overlaps were settled in the map, so each cell is set once, row by row.
        for (const auto& [cell, value] : cells)
            book.setCell(*sheet, cell.first, cell.second, value);
        book.save(path);
        if (opener)
            opener->open(path);
        return path;
    } catch (const std::exception& e) {
        ui.error(documents::failureMessage(e));
        return std::nullopt;
    }
}

} // namespace vorta::sales
