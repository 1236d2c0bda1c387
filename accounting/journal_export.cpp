/*
 * Turns the rows of one journal's source into fixed-width Windows-1252 records and delivers them
 * as one file. run() resets the result and wraps write(), which opens the query, asks for the
 * folder, resolves each layout field to a slot and then passes the rows through a byte buffer into
 * a ReplacingFile. The order matters: no output is opened before a first row is fetched and a
 * folder given, and commit() comes only after the last row, so a character that cannot be encoded
 * abandons the whole output. Path, line count and empty account columns are stored after a
 * successful commit.
 */
#include "accounting/journal_export.h"

#include "accounting/windows1252.h"
#include "core/common/replacing_file.h"
#include "core/common/user_interaction.h"
#include "core/db/database.h"
#include "core/settings/path_builder.h"

#include <QFileInfo>
#include <QIODevice>
#include <stdexcept>

namespace vorta::accounting {

namespace {

// Where each field of a record takes its text: a column of the source row, or a text that is the
// same on every line (the settings' accounts, blank fields), made once per file.
struct FieldSlot
{
    const JournalField* field = nullptr;
    // Stays -1 for a constant slot; write() tests it to choose between the row's value and the
    // constant.
    int column = -1;
    QString constant;
};

// Blank fields have an empty column name and amounts have another rule, so neither is counted as
// an account left empty.
bool isAccountColumn(const JournalField& f)
{
    return f.rule == FieldRule::Text && f.column.startsWith(QLatin1String("CPTE"), Qt::CaseInsensitive);
}

} // namespace

// Kept outside the unnamed namespace because the tests build their expected message with it.
// CPTE_CA on 2 lines and CPTE_TIER on 1 are listed as "CPTE_CA (2 lignes), CPTE_TIER (1 ligne)".
QString emptyAccountsText(const std::vector<std::pair<QString, qint64>>& empty)
{
    if (empty.empty())
        return {};
    QStringList parts;
    for (const auto& [column, count] : empty)
        parts << QStringLiteral("%1 (%2 ligne%3)").arg(column).arg(count).arg(count > 1 ? "s" : "");
    return QStringLiteral(
               "\nColonnes de compte vides : %1.\n"
               "Ces écritures n'ont pas de compte : donnez-en un aux clients, fournisseurs, articles "
               "(ou à leurs familles) et charges concernés, et dans « Paramètres » pour les comptes "
               "de T.V.A., de timbre et de remise, puis exportez à nouveau.")
        .arg(parts.join(QStringLiteral(", ")));
}

namespace {

std::vector<FieldSlot> fieldSlots(const JournalLayout& layout, db::Query& q, const JournalSettings& settings)
{
    std::vector<FieldSlot> recordFields;
    for (const JournalField& f : layout.fields) {
        FieldSlot s;
        s.field = &f;
        // Settings fields carry the Text rule too, so this test comes first; otherwise their names
        // would be looked up among the source's columns.
        if (f.fromSettings)
            s.constant = fieldText(f, settings.accounts.value(f.column));
        else if (f.rule == FieldRule::Blank)
            s.constant = fieldText(f, {});
        else {
            s.column = q.columnIndex(f.column);
            if (s.column < 0)
                throw std::logic_error("journal source without column " + f.column.toStdString());
        }
        recordFields.push_back(std::move(s));
    }
    return recordFields;
}

QString refusalText(const JournalLayout& layout, const QString& document, const QString& column,
                    const QString& character)
{
    // A single arg() call replaces the four markers together, so a "%2" inside a document number
    // stays as it is.
    return QStringLiteral(
               "Exportation impossible : %1 « %2 », colonne %3 : le caractère « %4 » ne peut pas "
               "s'écrire dans la page de codes Windows-1252 du fichier. Aucun fichier n'a été écrit.")
        .arg(layout.documentNoun, document.isEmpty() ? QStringLiteral("sans numéro") : document, column,
             character);
}

constexpr qsizetype kFlushBytes = 1 << 16;

} // namespace

QString journalFileName(const JournalLayout& layout, const QString& companyCode, int fiscalYear)
{
    return accountingJournalName(companyCode, QString::number(fiscalYear), layout.suffix);
}

JournalOutcome JournalExport::run(const JournalRequest& request, const AskJournalPath& askPath)
{
    m_written.clear();
    m_lines = 0;
    try {
        return write(request, askPath);
    } catch (const PathError& e) {
        m_ui.warn(QString::fromUtf8(e.what()));
    } catch (const FileWriteError& e) {
        m_ui.warn(e.message());
    }
    return JournalOutcome::Refused;
}

JournalOutcome JournalExport::write(const JournalRequest& request, const AskJournalPath& askPath)
{
    const JournalLayout& layout = journalLayout(request.journal);
    const JournalSettings settings = readJournalSettings(m_tr);
    const QString fileName = journalFileName(layout, request.companyCode, settings.fiscalYear);

    const JournalSource source = journalSource(request.journal, request.depot);
    db::Query q(m_tr, source.sql);
    if (source.dated) {
        q.bind(QStringLiteral("DU"), request.du);
        q.bind(QStringLiteral("AU"), request.au);
    }
    // journalSource() sets this flag only when a depot was given, so the dereference has a value.
    if (source.depot)
        q.bind(QStringLiteral("ID_MAG"), *request.depot);
    q.open();
    if (!q.next()) {
        m_ui.inform(QStringLiteral("Fichier à exporter vide"));
        return JournalOutcome::Empty;
    }

    const QString accepted = askPath ? askPath(fileName) : QString();
    if (accepted.isEmpty())
        return JournalOutcome::Cancelled;
    const QString target = accountingJournalPath(QFileInfo(accepted).absolutePath(), request.companyCode,
                                                 QString::number(settings.fiscalYear), layout.suffix);

    const std::vector<FieldSlot> recordFields = fieldSlots(layout, q, settings);
    const int documentColumn = q.columnIndex(layout.documentColumn);
    ReplacingFile out(target);
    QIODevice& device = out.device();
    QByteArray buffer;
    // The size is tested after whole lines, so the buffer can pass the limit by nearly one record:
    // 65,535 bytes plus 376 and CR LF make 65,913, within the 66,288 reserved.
    buffer.reserve(kFlushBytes + 2 * layout.recordLength);
    qint64 lines = 0;
    // The account columns left empty, by column in layout order: the accounting program would take
    // such an entry without its account, so the user is told which ones before importing the file.
    std::vector<std::pair<QString, qint64>> emptyAccounts;
    const auto noteEmptyAccount = [&emptyAccounts](const QString& column) {
        for (auto& [name, count] : emptyAccounts)
            if (name == column) {
                ++count;
                return;
            }
        emptyAccounts.emplace_back(column, 1);
    };
    // The next() that tested for an empty source already stands on the first row, so the body runs
    // before advancing.
    do {
        for (const FieldSlot& s : recordFields) {
            const QString text = s.column >= 0 ? fieldText(*s.field, q.value(s.column)) : s.constant;
            if (isAccountColumn(*s.field) && text.trimmed().isEmpty())
                noteEmptyAccount(s.field->column);
            const qsizetype refused = appendWindows1252(buffer, text);
            if (refused >= 0) {
                out.abandon();
                // A character outside the basic plane takes two UTF-16 units; with one the message
                // would show half a pair.
                const qsizetype length = text.at(refused).isHighSurrogate() ? 2 : 1;
                const QString document = documentColumn >= 0 ? q.value(documentColumn).toString() : QString();
                m_ui.warn(refusalText(layout, document, s.field->column, text.mid(refused, length)));
                return JournalOutcome::Refused;
            }
        }
        buffer.append("\r\n", 2);
        ++lines;
        if (buffer.size() >= kFlushBytes) {
            device.write(buffer);
            buffer.clear();
        }
    } while (q.next());
    q.close();
    // The rest of the buffer, less than kFlushBytes, has to go out before the commit.
    device.write(buffer);
    out.commit();
    m_written = target;
    m_lines = lines;
    m_emptyAccounts = emptyAccounts;
    m_ui.inform(layout.success + emptyAccountsText(emptyAccounts));
    return JournalOutcome::Written;
}

} // namespace vorta::accounting
