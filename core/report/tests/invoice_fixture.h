/*
 * Provides a complete invoice print for tests: a layout, its data and a runner already bound to
 * them. The fixture fills one header row and sixty lines before each test, which then runs the
 * layout FACT_TEST and compares the pages. The line references are numbered in order, so
 * referencesByPage can show from the PDF's text which lines fell on which page.
 */
#pragma once
// An invoice over its header, its lines and a summary, run by a report runner: shared by the tests of
// the engine and of the printers.
#include "core/money/money.h"
#include "core/report/data_source.h"
#include "core/report/report_project.h"
#include "core/report/report_runner.h"

#include <QDate>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vorta::report::test {

// Printed by the title band's right-to-left text through the field DENOMINATION_AR.
inline const QString kArabicName = QString::fromUtf8("شركة البناء الجزائرية");

// An invoice over its header, its lines and a summary. With these heights page 1 holds 27 lines
// (under the Arabic title), page 2 holds 28, page 3 the last 5 and the summary.
inline const QByteArray kInvoice = R"(<layout name="FACT_TEST">
  <page size="A4" margins="10"/>
  <font family="Noto Sans" size="9"/>
  <band type="pageHeader" name="entete" height="30">
    <text name="titre" x="0" y="0" w="190" h="8" size="14" bold="true" align="center">[TITRE]</text>
    <text name="num" x="0" y="10" w="120" h="6">Facture N° : [ENTET_SORTIES.NUM_PIECE] du [ENTET_SORTIES."DATE_PIECE"]</text>
    <text name="client" x="120" y="10" w="70" h="6" align="right">[entet_sorties.client]</text>
    <line x1="0" y1="28" x2="190" y2="28" width="0.3"/>
  </band>
  <band type="title" name="arabe" height="12">
    <text name="denomination_ar" x="0" y="2" w="190" h="8" rtl="true" size="12">[ENTET_SORTIES.DENOMINATION_AR]</text>
  </band>
  <data name="lignes" source="SORTIES">
    <band type="columnHeader" height="8">
      <rect x="0" y="0" w="190" h="7" fill="#e0e0e0"/>
      <text x="1" y="1" w="28" h="6" bold="true">Référence</text>
      <text x="30" y="1" w="90" h="6" bold="true">Désignation</text>
      <text x="120" y="1" w="25" h="6" bold="true" align="right">Qté</text>
      <text x="150" y="1" w="39" h="6" bold="true" align="right">Montant</text>
    </band>
    <band type="detail" name="ligne" height="8">
      <text x="1" y="1" w="28" h="6">[SORTIES.REF]</text>
      <text x="30" y="1" w="90" h="6">[SORTIES.DESIGNATION]</text>
      <text x="120" y="1" w="25" h="6" align="right" format="#,0.00">[SORTIES.QTE]</text>
      <text x="150" y="1" w="39" h="6" align="right" format="#,0.00">[SORTIES.MNT]</text>
    </band>
  </data>
  <band type="summary" name="totaux" height="20">
    <text name="total" x="100" y="2" w="89" h="6" align="right" format="#,0.00">Total HT : [SUM(SORTIES.MNT)]</text>
    <text name="nombre" x="0" y="2" w="90" h="6">Lignes : [COUNT(SORTIES)]</text>
    <text name="lettre" x="0" y="10" w="190" h="6" wrap="true" canGrow="true">Arrêtée la présente facture à la somme de : [LETTRE]</text>
  </band>
  <band type="pageFooter" name="pied" height="10">
    <text name="cumul" x="0" y="3" w="100" h="6" format="#,0.00">Cumul : [SUM(SORTIES.MNT)]</text>
    <text name="page" x="140" y="3" w="50" h="6" align="right">Page [PAGE]/[PAGES]</text>
  </band>
</layout>)";

// Widened to qint64 before multiplying, since the product passes the 32-bit range from i = 1740.
// The sixty lines add up to 1830 x 123.4567 = 225925.761.
inline Money lineAmount(int i)
{
    return Money::fromUnits(qint64(i) * 1234567); // i x 123.4567
}

class InvoicePrint : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Values follow the order of the column names given where the source is declared below.
        header.appendRow(
            {QStringLiteral("FA000123"), QDate(2025, 3, 5), QStringLiteral("SARL El Amel"), kArabicName});
        // On page 1 the A4 height leaves 297 - 20 (margins) - 30 - 10 - 12 - 8 = 217 mm, or 27
        // rows of 8 mm. Page 2 has no title band: 229 mm, or 28 rows. Five remain for page 3.
        // Changing the count or a band height moves these breaks. The reference is padded to three
        // digits, as the pattern in referencesByPage expects.
        for (int i = 1; i <= 60; ++i)
            lines.appendRow({QStringLiteral("REF-%1").arg(i, 3, 10, QChar('0')),
                             QStringLiteral("Article %1").arg(i), 0.5 * i,
                             QVariant::fromValue(lineAmount(i))});
        runner.bindSource("ENTET_SORTIES", &header);
        // Bound in lower case while the layout says SORTIES, so the tests also depend on names
        // comparing without case.
        runner.bindSource("sorties", &lines);
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // The runner keeps plain pointers to both sources. Declared before it, they are destroyed
    // after it.
    MemoryDataSource header{{"NUM_PIECE", "DATE_PIECE", "CLIENT", "DENOMINATION_AR"}};
    MemoryDataSource lines{{"REF", "DESIGNATION", "QTE", "MNT"}};
    ReportRunner runner{ReportProject::fromXml(kInvoice)};

private:
    QTemporaryDir m_dir;
};

// The lines of each page of the PDF, as "REF-001" ... in the order printed.
inline QList<QStringList> referencesByPage(const QStringList& pages)
{
    static const QRegularExpression ref(QStringLiteral(R"(REF-\d{3})"));
    QList<QStringList> out;
    for (const QString& page : pages) {
        QStringList refs;
        for (auto it = ref.globalMatch(page); it.hasNext();)
            refs.append(it.next().captured());
        // Added even when the page has no reference, so that the index in the result stays the
        // page index.
        out.append(refs);
    }
    return out;
}

} // namespace vorta::report::test
