#include "core/report/expression.h"
#include "core/report/report_error.h"
#include "core/report/report_project.h"
#include "core/report/report_runner.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vorta::report {
namespace {

void writeFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// A base invoice and a family built on it, as the print menus use them.
const QByteArray kFamily = R"(<layouts>
  <layout name="FACT_BASE">
    <page size="A4" margins="10"/>
    <option name="remise" value="1"/>
    <band type="pageHeader" name="entete" height="20">
      <text name="titre" x="0" y="0" w="190" h="8">FACTURE</text>
      <text name="logo_texte" x="0" y="10" w="50" h="5">LOGO</text>
      <text name="colonne_remise" x="60" y="10" w="50" h="5" if="remise">Remise</text>
    </band>
    <band type="summary" name="total" height="10">
      <text name="net" x="0" y="0" w="100" h="5">Net</text>
    </band>
  </layout>
  <layout name="Fact_Proforma" extends="fact_base">
    <option name="remise" value="0"/>
    <hide name="LOGO_TEXTE"/>
    <band name="entete">
      <text name="titre">FACTURE PROFORMA</text>
      <text name="validite" x="0" y="15" w="100" h="5">Valable 30 jours</text>
    </band>
    <band type="summary" name="avant_total" height="6" before="total">
      <text x="0" y="0" w="100" h="5">Conditions</text>
    </band>
  </layout>
  <layout name="FACT_PROFORMA_A5" extends="FACT_PROFORMA">
    <page size="A5" orientation="landscape"/>
    <band name="entete"><text name="validite">Valable 15 jours</text></band>
  </layout>
</layouts>)";

QStringList allTexts(const Document& d)
{
    QStringList out;
    for (int i = 0; i < d.pageCount(); ++i)
        out += d.texts(i);
    return out;
}

TEST(ReportProject, FindsLayoutsWhateverTheCase)
{
    const ReportProject project = ReportProject::fromXml(kFamily);
    EXPECT_TRUE(project.contains("fact_proforma"));
    EXPECT_TRUE(project.contains(" FACT_PROFORMA_a5 "));
    EXPECT_FALSE(project.contains("FACT_M1"));
    EXPECT_EQ(project.layout("FaCt_BaSe").name, "FACT_BASE");
    EXPECT_EQ(project.layoutNames(), (QStringList{"FACT_BASE", "Fact_Proforma", "FACT_PROFORMA_A5"}));
    ReportRunner runner(project);
    EXPECT_EQ(runner.preview("fact_proforma_a5").pageCount(), 1);
    try {
        project.layout("FACT_M1");
        FAIL() << "no error for a missing layout";
    } catch (const ReportError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("L'état « FACT_M1 » n'existe pas dans le projet d'états."));
    }
}

TEST(ReportProject, ExtendedLayoutOverridesHidesAndAddsByName)
{
    ReportRunner runner(ReportProject::fromXml(kFamily));
    EXPECT_EQ(allTexts(runner.preview("FACT_BASE")), (QStringList{"FACTURE", "LOGO", "Remise", "Net"}));
    // The option switches the discount column off, the hide removes the logo, the summary added
    // "before" the base's total prints above it.
    EXPECT_EQ(allTexts(runner.preview("FACT_PROFORMA")),
              (QStringList{"FACTURE PROFORMA", "Valable 30 jours", "Conditions", "Net"}));
    const Document a5 = runner.preview("FACT_PROFORMA_A5");
    EXPECT_EQ(allTexts(a5), (QStringList{"FACTURE PROFORMA", "Valable 15 jours", "Conditions", "Net"}));
    EXPECT_NEAR(a5.pageSizeMm().width(), 210, 0.5);
    EXPECT_NEAR(a5.pageSizeMm().height(), 148, 0.5);
    // A run's parameter wins over the layout's option.
    runner.setParameter("REMISE", "1");
    EXPECT_TRUE(allTexts(runner.preview("FACT_PROFORMA")).contains("Remise"));
    // The base keeps its own text: the derived layout's changes are its own.
    EXPECT_EQ(runner.project().layout("FACT_BASE").findObject("titre")->text, "FACTURE");
}

// "with" lays the own elements of other members over the base: a variant is its base plus the
// options the family already describes, each written once.
TEST(ReportProject, WithTakesTheOwnElementsOfOtherMembers)
{
    const ReportProject project = ReportProject::fromXml(R"(<layouts>
  <layout name="BASE">
    <band type="title" name="entete" height="10">
      <text name="titre" x="0" y="0" w="90" h="5">FACTURE</text>
      <text name="logo" x="100" y="0" w="50" h="5">LOGO</text>
    </band>
    <band type="summary" name="total" height="10"><text name="net" x="0" y="0" w="90" h="5">Net</text></band>
  </layout>
  <layout name="SANS_LOGO" extends="BASE"><hide name="logo"/></layout>
  <layout name="FRANCHISE" extends="BASE">
    <band type="summary" name="franchise" height="6" before="total"><text x="0" y="0" w="90" h="5">Franchise</text></band>
  </layout>
  <layout name="TITRE_AVOIR" extends="BASE"><band name="entete"><text name="titre">AVOIR</text></band></layout>
  <layout name="SANS_LOGO_FRANCHISE" extends="TITRE_AVOIR" with="sans_logo, FRANCHISE"/>
</layouts>)");
    ReportRunner runner(project);
    EXPECT_EQ(allTexts(runner.preview("SANS_LOGO_FRANCHISE")), (QStringList{"AVOIR", "Franchise", "Net"}));
    EXPECT_EQ(allTexts(runner.preview("FRANCHISE")), (QStringList{"FACTURE", "LOGO", "Franchise", "Net"}));
    for (const char* xml : {R"(<layout name="A" with="B"/>)", R"(<layout name="A" with="A"/>)"}) {
        SCOPED_TRACE(xml);
        EXPECT_THROW(ReportProject::fromXml(xml), ReportError);
    }
}

TEST(ReportProject, RefusesLayoutsItCannotRun)
{
    struct Case
    {
        const char* xml;
        const char* message; // a part of the error
    };
    const Case cases[] = {
        {R"(<layout name="A" extends="B"/>)", "étend « B », que le projet ne contient pas"},
        {R"(<layouts><layout name="A" extends="b"/><layout name="B" extends="a"/></layouts>)",
         "héritage circulaire"},
        {R"(<layouts><layout name="A"/><layout name="a"/></layouts>)", "déjà défini"},
        {R"(<layout name="A"><hide name="rien"/></layout>)", "rien ne porte le nom « rien »"},
        {R"(<layout name="A"><band type="detail" height="5"/></layout>)", "se place dans <data>"},
        {R"(<layout name="A"><data source="S"><band type="columnHeader" height="5"/></data></layout>)",
         "sans bande de détail"},
        {R"(<layout name="A"><band type="title" height="x"/></layout>)", "valeur numérique invalide « x »"},
        {R"(<layout name="A"><band type="title" height="5"><text w="5" h="5" text="[SORTIES.MNT"/></band></layout>)",
         "Crochet non fermé"},
        {R"(<layout name="A"><band type="title" height="5"><text w="5" h="5" format="#,0.0X0"/></band></layout>)",
         "Format d'affichage non reconnu"},
        {R"(<layout name="A"><band type="title" height="5"><text text="[SUM(S.X)|#,0.0X0]"/></band></layout>)",
         "Format d'affichage non reconnu"},
        {R"(<layout name="A"><band type="title" height="5"><txt/></band></layout>)", "élément inconnu <txt>"},
        {R"(<layout name="A"><band type="title" heigth="5"/></layout>)", "attribut inconnu « heigth »"},
        {R"(<layout name="A"><page size="B9"/></layout>)", "format de page inconnu"},
        {R"(<layout name="A"><band type="title" height="5">)", "XML invalide"},
        {R"(<layout/>)", "<layout> sans nom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        try {
            ReportProject::fromXml(c.xml);
            ADD_FAILURE() << "accepted";
        } catch (const ReportError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.message().toStdString();
        }
    }
}

TEST(ReportProject, LoadsAFolderOfLayoutFilesAndNamesTheFaultyFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.filePath("factures.xml"), kFamily);
    writeFile(dir.filePath("bl.xml"), R"(<layout name="BL_M1" extends="FACT_BASE">
      <band name="entete"><text name="titre">BON DE LIVRAISON</text></band></layout>)");
    writeFile(dir.filePath("notes.txt"), "not a layout");
    const ReportProject project = ReportProject::load(dir.path());
    EXPECT_EQ(project.layoutNames().size(), 4);
    EXPECT_EQ(project.folder(), QDir(dir.path()).absolutePath());
    EXPECT_EQ(ReportRunner(project).preview("bl_m1").texts(0).first(), "BON DE LIVRAISON");

    // One file alone is a project too.
    EXPECT_EQ(ReportProject::load(dir.filePath("factures.xml")).layoutNames().size(), 3);

    writeFile(dir.filePath("casse.xml"),
              "<layout name=\"X\">\n<band type=\"title\" height=\"-1\"/></layout>");
    try {
        ReportProject::load(dir.path());
        FAIL() << "accepted a negative height";
    } catch (const ReportError& e) {
        EXPECT_TRUE(e.message().startsWith("casse.xml, ligne 2 : ")) << e.message().toStdString();
    }

    const QString missing = dir.filePath("absent");
    try {
        ReportProject::load(missing);
        FAIL() << "loaded a missing project";
    } catch (const ReportError& e) {
        EXPECT_EQ(e.message(), "The following reporting project does not exist:\n\"" + missing + "\"");
    }
}

} // namespace
} // namespace vorta::report

namespace vorta::report {
namespace {

// Whether a field's name says it holds an amount, a quantity, a price, a rate or a weight: the names
// the program's tables, procedures and print sources give such columns.
bool numericName(const QString& field)
{
    static const QRegularExpression name(
        QStringLiteral(
            "^(MONTANT|MNT|TOTAL|T_|HT|TVA|TTC|TCC|TIMBRE|REMISE|PRIX|P_U|PU|QUANTITE|QTE|TAUX|TX_|"
            "SOLDE|VALEUR|VAL_|NET|COUT|CONSOM|MARGE|POIDS|ECART|PAMP|P_A_M_P|CR_U|AUTRES_TAXES|"
            "RECETTE|DEPENSE|CREANCE|CREACES|DETTES|CAPITAM|ACHATS?$|VENTES?$|REGLT|RGT|ESPECE|"
            "BASE_|SOMME_|SUM_|ST_|STOCK$|CA$|CA_)"),
        QRegularExpression::CaseInsensitiveOption);
    return name.match(field).hasMatch();
}

// Sources whose figures the print writes as text already formatted (whole dinars, a code): what
// they hold is printed as it stands.
bool preformattedSource(const QString& source)
{
    // The older G50's VAT codes (G50OldPrints: whole dinars); the return's office names.
    return source.compare(QLatin1String("CODE_TVA"), Qt::CaseInsensitive) == 0 ||
           source.compare(QLatin1String("G50"), Qt::CaseInsensitive) == 0;
}

} // namespace

// Every number a shipped layout prints goes through a number format (the object's, or one after
// "|"), so that no print writes "1234.5" beside another's "1 234.50": each total, and each field
// whose name says it is an amount, a quantity, a price or a rate.
TEST(ShippedLayouts, PrintEveryNumberThroughANumberFormat)
{
    // The layouts as the sources hold them, whether or not the program's folder was copied yet.
    const ReportProject project = ReportProject::load(
        QDir(qEnvironmentVariable("VORTA_SOURCE_DIR")).filePath(QStringLiteral("reports")));
    ASSERT_FALSE(project.layoutNames().isEmpty());
    QStringList unformatted;
    for (const QString& name : project.layoutNames()) {
        const Layout& layout = project.layout(name);
        for (const Band* band : layout.allBands())
            for (const ReportObject& o : band->objects) {
                if (o.kind != ObjectKind::Text || !o.format.isEmpty())
                    continue;
                for (const Segment& s : parseTemplate(o.text)) {
                    if (s.hasFormat || preformattedSource(s.source))
                        continue;
                    const bool number =
                        s.kind == Segment::Sum || (s.kind == Segment::Field && numericName(s.field));
                    if (number)
                        unformatted << QStringLiteral("%1 %2: [%3.%4]").arg(name, o.name, s.source, s.field);
                }
            }
    }
    EXPECT_TRUE(unformatted.isEmpty()) << unformatted.join('\n').toStdString();
}

} // namespace vorta::report
