// The procedures as the project's scripts define them: one body each, and no body that returns an
// empty row in place of a result.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace {

QString sourceDir()
{
    return qEnvironmentVariable("VORTA_SOURCE_DIR");
}

QString readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(("cannot read " + path).toStdString());
    return QString::fromUtf8(f.readAll());
}

// The first pass of the upgrade declares every procedure with a body that refuses to run, so that the
// bodies after it compile in any order: its definitions are meant to be replaced.
const QString kStubPass = QStringLiteral("core/sql/updates/alter_all_proc.d/10_stubs.sql");

// The scripts that build or upgrade a company or list database, relative to the source folder.
QStringList scriptFiles()
{
    QStringList files;
    QDirIterator it(QDir(sourceDir()).absoluteFilePath(QStringLiteral("core/sql")), {QStringLiteral("*.sql")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(sourceDir()).relativeFilePath(it.next());
    files.sort();
    return files;
}

struct Definition
{
    QString file;
    QString body; // between the procedure's BEGIN and its last END
};

QString withoutComments(QString text)
{
    static const QRegularExpression line(QStringLiteral("--[^\\n]*"));
    static const QRegularExpression block(QStringLiteral("/\\*.*?\\*/"),
                                          QRegularExpression::DotMatchesEverythingOption);
    return text.remove(block).remove(line);
}

// Every CREATE, CREATE OR ALTER, RECREATE or ALTER PROCEDURE of the scripts, by procedure name.
std::map<QString, std::vector<Definition>> definitions()
{
    static const QRegularExpression head(
        QStringLiteral("\\b(?:CREATE\\s+OR\\s+ALTER|RECREATE|CREATE|ALTER)\\s+PROCEDURE\\s+(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression end(QStringLiteral("\\bEND\\s*\\^"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression begin(QStringLiteral("\\bAS\\s+(?:DECLARE[^;]*;\\s*)*BEGIN\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    std::map<QString, std::vector<Definition>> out;
    for (const QString& file : scriptFiles()) {
        const QString text = withoutComments(readFile(QDir(sourceDir()).absoluteFilePath(file)));
        for (auto it = head.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QRegularExpressionMatch e = end.match(text, m.capturedEnd());
            const QString whole =
                text.mid(m.capturedEnd(), e.hasMatch() ? e.capturedStart() - m.capturedEnd() : -1);
            const QRegularExpressionMatch b = begin.match(whole);
            out[m.captured(1).toUpper()].push_back({file, b.hasMatch() ? whole.mid(b.capturedEnd()) : whole});
        }
    }
    return out;
}

// A body that gives nothing: empty, or only SUSPEND, EXIT and assignments of NULL.
bool givesNothing(const QString& body)
{
    static const QRegularExpression nothing(QStringLiteral("^(?:SUSPEND|EXIT|:?\\w+\\s*=\\s*NULL)?$"),
                                            QRegularExpression::CaseInsensitiveOption);
    for (const QString& statement : body.split(QLatin1Char(';')))
        if (!nothing.match(statement.trimmed()).hasMatch())
            return false;
    return true;
}

bool refusesNamingItself(const QString& name, const QString& body)
{
    const QRegularExpression raise(
        QStringLiteral("^\\s*EXCEPTION\\s+PROCEDURE_NON_DISPONIBLE\\s+'Procédure %1 non disponible[^']*'\\s*;"
                       "\\s*SUSPEND\\s*;\\s*$")
            .arg(name),
        QRegularExpression::CaseInsensitiveOption);
    return raise.match(body).hasMatch();
}

// The program's own sources and layouts (its tests left out).
std::vector<std::pair<QString, QString>> callerTexts()
{
    std::vector<std::pair<QString, QString>> out;
    const QDir root(sourceDir());
    for (const char* folder :
         {"app", "core", "documents", "ui_common", "masterdata", "sales", "stock", "purchases", "treasury",
          "production", "weighbridge", "tax", "registry", "closing", "reports"}) {
        if (!root.exists(QLatin1String(folder)))
            continue;
        QDirIterator it(root.absoluteFilePath(QLatin1String(folder)),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.xml")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.contains(QLatin1String("/tests/")))
                continue;
            out.emplace_back(root.relativeFilePath(path), readFile(path));
        }
    }
    return out;
}

} // namespace

// A procedure written twice in the scripts silently keeps whichever body runs last; the upgrade's stub
// pass aside, each procedure has one body.
TEST(ProcedureScripts, EachProcedureHasOneBody)
{
    const auto all = definitions();
    ASSERT_GT(all.size(), 200u);
    for (const auto& [name, defs] : all) {
        QStringList files;
        for (const Definition& d : defs)
            if (d.file != kStubPass)
                files << d.file;
        EXPECT_LE(files.size(), 1) << name.toStdString() << " is defined in "
                                   << files.join(", ").toStdString();
    }
}

// A procedure without its body raises an error that names it; no written body gives an empty row.
TEST(ProcedureScripts, AStubRefusesToRunAndNoBodyGivesNothing)
{
    int stubs = 0;
    for (const auto& [name, defs] : definitions())
        for (const Definition& d : defs) {
            SCOPED_TRACE((name + QStringLiteral(" in ") + d.file).toStdString());
            const bool refuses = refusesNamingItself(name, d.body);
            stubs += refuses ? 1 : 0;
            if (d.file == kStubPass)
                EXPECT_TRUE(refuses) << d.body.toStdString();
            else if (!refuses)
                EXPECT_FALSE(givesNothing(d.body)) << d.body.toStdString();
        }
    EXPECT_GT(stubs, 0);
}

// A procedure that exists only as a stub cannot be what a screen, a caller or a layout reads.
TEST(ProcedureScripts, NoCallerReadsAStub)
{
    QStringList unwritten;
    for (const auto& [name, defs] : definitions())
        if (std::all_of(defs.begin(), defs.end(),
                        [&name = name](const Definition& d) { return refusesNamingItself(name, d.body); }))
            unwritten << name;
    if (unwritten.isEmpty())
        return; // every procedure has its body (EveryProcedureHasItsBody)
    const QRegularExpression call(
        QStringLiteral("\\b(?:FROM|JOIN|PROCEDURE)\\s+(%1)\\b").arg(unwritten.join(QLatin1Char('|'))),
        QRegularExpression::CaseInsensitiveOption);
    for (const auto& [file, text] : callerTexts()) {
        const QRegularExpressionMatch m = call.match(text);
        EXPECT_FALSE(m.hasMatch()) << file.toStdString() << " reads " << m.captured(1).toStdString()
                                   << ", which has no body";
    }
}

// Every procedure the stub pass declares is written somewhere in the scripts: the upgrade leaves no
// procedure that refuses to run.
TEST(ProcedureScripts, EveryProcedureHasItsBody)
{
    QStringList unwritten;
    for (const auto& [name, defs] : definitions())
        if (std::all_of(defs.begin(), defs.end(),
                        [&name = name](const Definition& d) { return refusesNamingItself(name, d.body); }))
            unwritten << name;
    EXPECT_TRUE(unwritten.isEmpty()) << unwritten.join(", ").toStdString();
}
