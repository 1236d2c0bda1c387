// The layers of the source tree, read from its include lines: every `#include "..."` of the .h and
// .cpp files under the source root ($VORTA_SOURCE_DIR), checked against the order below. A failure
// names the including file and line, and what it includes.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// The layers from the bottom up. A file belongs to the longest entry its path starts with and may
// include files of its own layer and of the layers listed before it. core/testing is test support:
// only the tests include it. Folders named here before they exist hold nothing yet.
const std::vector<QString> kLayers = {
    "core/sql",      "core/money",   "core/common",     "core/db",    "core/dataset", "core/excel",
    "core/report",   "core/dm",      "core/procedures", "core/stock", "core/rules",   "core/settings",
    "core/commands", "core/testing", "documents",       "ui_common",  "registry",     "masterdata",
    "sales/rules",   "sales",        "sales/lots",      "stock",      "purchases",    "production",
    "weighbridge",   "treasury",     "accounting",      "tax",        "closing",      "app",
};

const QString kTestSupport = "core/testing";

// Folders of test code only, outside the layers: they may include anything.
const std::vector<QString> kToolFolders = {"bench", "tests"};

// Known places where a subsystem's screens still open another subsystem's screens directly; each
// is one include of one folder. Anything not listed here fails. Elsewhere the screens reach other
// subsystems' screens through hooks filled by the composition root (and by the tests). The lot
// sales screens are the sales list and entry screens on a lot list: they derive from them and run
// the sales list's command.
struct Exception
{
    QString from;     // folder of the including files
    QString included; // the included file
};
const std::vector<Exception> kOtherUiExceptions = {
    {"sales/lots/ui", "sales/ui/edit_vente.h"},
    {"sales/lots/ui", "sales/ui/liste_ventes.h"},
    {"sales/lots/ui", "sales/ui/sales_commands.h"},
};

struct Include
{
    QString file; // relative to the source root
    int line = 0;
    QString target; // as written between the quotes or angle brackets
    bool angled = false;
};

QString sourceRoot()
{
    return QDir::cleanPath(qEnvironmentVariable("VORTA_SOURCE_DIR"));
}

bool startsWithFolder(const QString& path, const QString& folder)
{
    return path == folder || path.startsWith(folder + u'/');
}

bool isTestFile(const QString& path)
{
    for (const QString& f : kToolFolders)
        if (startsWithFolder(path, f))
            return true;
    return path.split(u'/').contains(QStringLiteral("tests"));
}

// Files of screens: a ui/ folder anywhere (app/ui, core/report/ui, masterdata/ui...) or ui_common/.
bool isUiFile(const QString& path)
{
    return startsWithFolder(path, QStringLiteral("ui_common")) ||
           path.split(u'/').contains(QStringLiteral("ui"));
}

// Index in kLayers of the layer `path` belongs to; none for a file outside every layer.
std::optional<int> layerOf(const QString& path)
{
    std::optional<int> best;
    for (int i = 0; i < int(kLayers.size()); ++i)
        if (startsWithFolder(path, kLayers[i]) && (!best || kLayers[i].size() > kLayers[*best].size()))
            best = i;
    return best;
}

// The subsystem whose ui/ folder holds `path`: what comes before "/ui/" ("masterdata", "core/report").
QString uiOwner(const QString& path)
{
    const qsizetype at = path.indexOf(QStringLiteral("/ui/"));
    return at < 0 ? QString() : path.left(at);
}

std::vector<Include> scanIncludes(const QString& root)
{
    static const QRegularExpression quoted(QStringLiteral(R"re(^\s*#\s*include\s*"([^"]+)")re"));
    static const QRegularExpression angled(QStringLiteral(R"re(^\s*#\s*include\s*<([^>]+)>)re"));
    std::vector<Include> out;
    QDirIterator it(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString abs = it.next();
        const QString rel = QDir(root).relativeFilePath(abs);
        if (rel.startsWith(u'.') || rel.startsWith(QStringLiteral("build")))
            continue;
        QFile f(abs);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        QTextStream in(&f);
        int number = 0;
        while (!in.atEnd()) {
            const QString line = in.readLine();
            ++number;
            if (auto m = quoted.match(line); m.hasMatch())
                out.push_back({rel, number, m.captured(1), false});
            else if (auto a = angled.match(line); a.hasMatch())
                out.push_back({rel, number, a.captured(1), true});
        }
    }
    return out;
}

// The included file relative to the source root: beside the including file when it is there, else
// from the root.
QString resolve(const QString& root, const Include& inc)
{
    const QString beside = QFileInfo(inc.file).path() + u'/' + inc.target;
    if (QFileInfo::exists(root + u'/' + beside))
        return QDir::cleanPath(beside);
    return QDir::cleanPath(inc.target);
}

QString where(const Include& inc)
{
    return inc.file + u':' + QString::number(inc.line);
}

class Layering : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_root = sourceRoot();
        s_includes = scanIncludes(s_root);
    }

    // The quoted includes that name a file of the tree, resolved.
    template <class F> void forEachProjectInclude(F&& f) const
    {
        for (const Include& inc : s_includes) {
            if (inc.angled)
                continue;
            const QString target = resolve(s_root, inc);
            if (!layerOf(target) && !isTestFile(target))
                continue; // generated or outside the tree
            f(inc, target);
        }
    }

    static QString s_root;
    static std::vector<Include> s_includes;
};

QString Layering::s_root;
std::vector<Include> Layering::s_includes;

TEST_F(Layering, EveryFileBelongsToALayer)
{
    ASSERT_FALSE(s_root.isEmpty()) << "VORTA_SOURCE_DIR is not set";
    ASSERT_TRUE(QFileInfo::exists(s_root + QStringLiteral("/CMakeLists.txt"))) << s_root.toStdString();
    QSet<QString> files;
    for (const Include& inc : s_includes)
        files.insert(inc.file);
    EXPECT_GT(files.size(), 300);
    for (const QString& file : files)
        if (!isTestFile(file) && !layerOf(file))
            ADD_FAILURE() << file.toStdString() << ": in no layer of the table";
}

TEST_F(Layering, LowerLayersDoNotIncludeHigherOnes)
{
    forEachProjectInclude([](const Include& inc, const QString& target) {
        const bool test = isTestFile(inc.file);
        if (!test && startsWithFolder(target, kTestSupport) && !startsWithFolder(inc.file, kTestSupport)) {
            ADD_FAILURE() << where(inc).toStdString() << ": includes the test support \""
                          << target.toStdString() << "\" outside the tests";
            return;
        }
        if (!test && !isUiFile(inc.file) && isUiFile(target)) {
            ADD_FAILURE() << where(inc).toStdString() << ": UI-free code includes the screens' \""
                          << target.toStdString() << "\"";
            return;
        }
        const std::optional<int> from = layerOf(inc.file);
        const std::optional<int> to = layerOf(target);
        if (!from || !to || *to <= *from)
            return;
        // The tests reach up only to the test support.
        if (test && startsWithFolder(target, kTestSupport))
            return;
        ADD_FAILURE() << where(inc).toStdString() << ": layer " << kLayers[*from].toStdString()
                      << " includes \"" << target.toStdString() << "\" of the higher layer "
                      << kLayers[*to].toStdString();
    });
}

// The weighbridge writes the documents it makes (the quarry sale, a ticket's delivery note or purchase
// receipt) through the documents writer: of the sales and purchases it knows their schemas, the saves it
// shares with a document entered by hand (the direct purchase-and-sale), their prints and their texts,
// never their own writers or numbering.
const QStringList kWeighbridgeReachesOf = {
    QStringLiteral("sales/sales_schema.h"),        QStringLiteral("sales/sales_kind.h"),
    QStringLiteral("sales/sales_common.h"),        QStringLiteral("sales/save_sales_document.h"),
    QStringLiteral("sales/entry_settlement.h"),    QStringLiteral("sales/printing/bl_prints.h"),
    QStringLiteral("purchases/purchase_schema.h"), QStringLiteral("purchases/purchase_entry.h"),
};

TEST_F(Layering, TheWeighbridgeWritesItsDocumentsThroughTheDocumentsWriter)
{
    forEachProjectInclude([](const Include& inc, const QString& target) {
        if (!startsWithFolder(inc.file, QStringLiteral("weighbridge")) || isTestFile(inc.file) ||
            isUiFile(inc.file))
            return;
        if (!startsWithFolder(target, QStringLiteral("sales")) &&
            !startsWithFolder(target, QStringLiteral("purchases")))
            return;
        if (!kWeighbridgeReachesOf.contains(target))
            ADD_FAILURE() << where(inc).toStdString() << ": the weighbridge reaches into \""
                          << target.toStdString()
                          << "\"; its documents go through documents/document_writer.h";
    });
}

// Header names of the Qt modules that bring Qt Widgets along.
QSet<QString> widgetsHeaders()
{
    const QString headers = QLibraryInfo::path(QLibraryInfo::HeadersPath);
    QSet<QString> gui;
    for (const QString& module : {QStringLiteral("QtCore"), QStringLiteral("QtGui")})
        for (const QString& name : QDir(headers + u'/' + module).entryList(QDir::Files))
            gui.insert(name);
    QSet<QString> out;
    for (const QString& module : {QStringLiteral("QtWidgets"), QStringLiteral("QtPrintSupport"),
                                  QStringLiteral("QtPdfWidgets"), QStringLiteral("QtOpenGLWidgets")}) {
        out.insert(module);
        for (const QString& name : QDir(headers + u'/' + module).entryList(QDir::Files)) {
            out.insert(module + u'/' + name);
            // qaction.h and its kind forward to QtGui: only names QtGui lacks count.
            if (!gui.contains(name))
                out.insert(name);
        }
    }
    return out;
}

TEST_F(Layering, UiFreeCodeIncludesNoQtWidgets)
{
    const QSet<QString> widgets = widgetsHeaders();
    ASSERT_TRUE(widgets.contains(QStringLiteral("QWidget")))
        << "Qt Widgets headers not found under "
        << QLibraryInfo::path(QLibraryInfo::HeadersPath).toStdString();
    ASSERT_TRUE(widgets.contains(QStringLiteral("QPrinter")));
    for (const Include& inc : s_includes) {
        if (!inc.angled || isTestFile(inc.file) || isUiFile(inc.file))
            continue;
        const QString module = inc.target.section(u'/', 0, 0);
        if (widgets.contains(inc.target) || widgets.contains(module))
            ADD_FAILURE() << where(inc).toStdString() << ": UI-free code includes <"
                          << inc.target.toStdString() << ">, a Qt Widgets header";
    }
}

TEST_F(Layering, NoSubsystemIncludesAnotherOnesUi)
{
    forEachProjectInclude([](const Include& inc, const QString& target) {
        const QString owner = uiOwner(target);
        const std::optional<int> from = layerOf(inc.file);
        const std::optional<int> to = layerOf(target);
        if (owner.isEmpty() || !from || !to || *from == *to)
            return;
        // The composition root wires every subsystem's screens; the screens of core (the report
        // preview and printers) are shared by all.
        if (kLayers[*from] == QLatin1String("app") || startsWithFolder(owner, QStringLiteral("core")))
            return;
        // A subsystem's tests fill the hooks of its screens as the composition root does, with the
        // screens of the subsystems below.
        if (isTestFile(inc.file) && *to < *from)
            return;
        for (const Exception& e : kOtherUiExceptions)
            if (startsWithFolder(inc.file, e.from) && target == e.included)
                return;
        ADD_FAILURE() << where(inc).toStdString() << ": includes \"" << target.toStdString()
                      << "\", the screens of " << owner.toStdString();
    });
}

} // namespace
