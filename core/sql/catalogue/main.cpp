// procedure_catalogue --source ROOT --parts DIR --declared NAME --stubs OUT.sql --index OUT.md
// Writes the upgrade's stub pass and the procedure index from the body files of DIR and the hand file
// NAME of the procedures declared but not written yet; the callers are read from ROOT's folders.
// Each output is rewritten only when its text changes, so that an unchanged catalogue rebuilds nothing.
#include "core/sql/catalogue/catalogue.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <cstdio>

using namespace vorta::sqlcatalogue;

namespace {

QString readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw CatalogueError(("impossible de lire " + path).toStdString());
    return QString::fromUtf8(f.readAll());
}

void writeIfChanged(const QString& path, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly) && f.readAll() == bytes)
            return;
    }
    QFile f(path + QStringLiteral(".tmp"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw CatalogueError(("impossible d'écrire " + path).toStdString());
    f.close();
    QFile::remove(path);
    if (!f.rename(path))
        throw CatalogueError(("impossible d'écrire " + path).toStdString());
}

// The program's sources and layouts: every top-level folder but the tests, the benches and build
// folders, test folders left out at every depth.
std::vector<SourceText> callerSources(const QDir& root)
{
    std::vector<SourceText> out;
    for (const QString& folder : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (folder == QLatin1String("tests") || folder == QLatin1String("bench") ||
            folder.startsWith(QLatin1Char('.')) || folder.startsWith(QLatin1String("build")) ||
            QFile::exists(root.absoluteFilePath(folder + QStringLiteral("/CMakeCache.txt"))))
            continue;
        QDirIterator it(root.absoluteFilePath(folder),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.xml")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = root.relativeFilePath(path);
            if (relative.contains(QLatin1String("/tests/")))
                continue;
            out.push_back({relative, readFile(path)});
        }
    }
    std::sort(out.begin(), out.end(),
              [](const SourceText& a, const SourceText& b) { return a.file < b.file; });
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QString source, parts, declared, stubs, index;
    for (int i = 1; i + 1 < argc; i += 2) {
        const QString option = QString::fromLocal8Bit(argv[i]);
        const QString value = QString::fromLocal8Bit(argv[i + 1]);
        if (option == QLatin1String("--source"))
            source = value;
        else if (option == QLatin1String("--parts"))
            parts = value;
        else if (option == QLatin1String("--declared"))
            declared = value;
        else if (option == QLatin1String("--stubs"))
            stubs = value;
        else if (option == QLatin1String("--index"))
            index = value;
    }
    if (source.isEmpty() || parts.isEmpty() || declared.isEmpty() || stubs.isEmpty()) {
        std::fprintf(stderr,
                     "usage: procedure_catalogue --source ROOT --parts DIR --declared NAME --stubs OUT "
                     "[--index OUT]\n");
        return 2;
    }
    try {
        const QDir root(source);
        const QDir dir(parts);
        std::vector<SourceText> bodies;
        SourceText declaredText;
        bool declaredFound = false;
        for (const QString& name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
            SourceText t{root.relativeFilePath(dir.absoluteFilePath(name)),
                         readFile(dir.absoluteFilePath(name))};
            if (name == declared) {
                declaredText = t;
                declaredFound = true;
            } else {
                bodies.push_back(t);
            }
        }
        if (!declaredFound)
            throw CatalogueError(("fichier introuvable : " + dir.absoluteFilePath(declared)).toStdString());
        const auto procedures = catalogue(bodies, declaredText);
        writeIfChanged(stubs, stubPass(procedures));
        if (!index.isEmpty())
            writeIfChanged(index, indexMarkdown(procedures, callers(procedures, callerSources(root))));
    } catch (const CatalogueError& e) {
        std::fprintf(stderr, "procedure_catalogue: %s\n", e.what());
        return 1;
    }
    return 0;
}
