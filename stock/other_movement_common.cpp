/*
 * Looks up articles and average costs for the entry screens of other exits and other entries, and
 * holds the steps those screens share. The article lookups all go through one bound query that
 * gives the whole row or nothing. The screen methods work on the header and lines datasets named
 * by the schema and tell the user of a refusal themselves, so a caller only tests the result. A
 * derived screen must fill m_save before save() runs, since it is dereferenced there.
 */
#include "stock/other_movement_common.h"

#include "core/common/user_interaction.h"
#include "core/dataset/dataset.h"
#include "core/dm/tdm.h"
#include "documents/document_data.h"
#include "documents/document_save.h"
#include "stock/other_movement_schema.h"

namespace vorta::stock {

namespace {

// `condition` is pasted into the statement, so it must be fixed text holding `:V`; only the value
// is bound.
std::optional<ArticleRow> articleWhere(db::Transaction& tr, const QString& condition, const QVariant& value)
{
    // A null or empty value ends here without a query, so a blank reference cannot match an
    // article stored with a blank one.
    if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty()))
        return std::nullopt;
    db::Query q(tr, QStringLiteral("SELECT FIRST 1 * FROM ARTICLES WHERE ") + condition +
                        QStringLiteral(" ORDER BY ID_ART"));
    q.bind(QStringLiteral("V"), value);
    q.open();
    if (!q.next())
        return std::nullopt;
    ArticleRow row;
    const auto& columns = q.columns();
    for (int i = 0; i < int(columns.size()); ++i)
        row.insert(columns[size_t(i)].name.toUpper(), q.value(i));
    return row;
}

} // namespace

std::optional<ArticleRow> articleById(db::Transaction& tr, const QVariant& id)
{
    return articleWhere(tr, QStringLiteral("ID_ART = :V"), id);
}

std::optional<ArticleRow> articleByRef(db::Transaction& tr, const QString& ref)
{
    return articleWhere(tr, QStringLiteral("REF = :V"), ref);
}

std::optional<ArticleRow> articleByDesignation(db::Transaction& tr, const QString& designation)
{
    return articleWhere(tr, QStringLiteral("DESIGNATION = :V"), designation);
}

std::optional<ArticleRow> articleByBarcode(db::Transaction& tr, const QString& code)
{
    // " 123 " is looked up as 123, and a code made only of spaces becomes empty and finds nothing.
    return articleWhere(tr, QStringLiteral("ARTICLES.BAR_CODE = :V"), code.trimmed());
}

std::optional<Money> averageCost(TDM& dm, const QString& ref, const QVariant& depot, const QDate& date)
{
    data::Dataset& q = dm.ds(QStringLiteral("cout_ref"));
    q.close();
    q.setParam(QStringLiteral("REF"), ref);
    q.setParam(QStringLiteral("ID_MAGAZIN"), depot);
    q.setParam(QStringLiteral("D"), date);
    q.open();
    const QVariant cost = documents::currentValue(q, QStringLiteral("COUT"));
    q.close();
    // A null cost is kept apart from a cost of 0: the first returns empty, the second a Money of
    // zero.
    if (cost.isNull())
        return std::nullopt;
    return moneyFromVariant(cost);
}

// ------------------------------------------------------------------ entry screens

OtherMovementEntry::OtherMovementEntry(TDM& dm, UserInteraction& ui, const documents::DocumentSchema& schema,
                                       bool inserted)
    : m_dm(dm), m_ui(ui), m_schema(schema), m_inserted(inserted), m_stay(dm, schema, inserted)
{
}

// Defined here because the header only forward-declares DocumentSave, and destroying the
// unique_ptr needs the complete type.
OtherMovementEntry::~OtherMovementEntry() = default;

data::Dataset& OtherMovementEntry::header() const
{
    return m_dm.ds(m_schema.headerDataset);
}

data::Dataset& OtherMovementEntry::lines() const
{
    return m_dm.ds(m_schema.linesDataset);
}

bool OtherMovementEntry::postLine()
{
    try {
        lines().post();
        return true;
    } catch (const std::exception& e) {
        m_ui.warn(documents::failureMessage(e));
        return false;
    }
}

bool OtherMovementEntry::depotMissing()
{
    if (!header().field(QStringLiteral("ID_MAGAZIN")).isNull())
        return false;
    m_ui.inform(QString::fromUtf8(movement_texts::kDepotRequired));
    return true;
}

void OtherMovementEntry::enterLines()
{
    documents::enterLines(lines());
}

std::optional<ArticleRow> OtherMovementEntry::scannedArticle(const QString& code)
{
    data::Dataset& s = lines();
    // The code is looked up before the lines are touched, so an unknown barcode leaves the line
    // being typed as it was.
    std::optional<ArticleRow> article = articleByBarcode(m_dm.TR_VORTA, code);
    if (!article) {
        m_ui.inform(QString::fromUtf8(movement_texts::kUnknownBarcode));
        return std::nullopt;
    }
    if (!documents::postOrDropLine(s, m_schema.lineArticle, [this] { return postLine(); }))
        return std::nullopt;
    // With every line fetched, a caller can search for a line that already holds this article.
    s.fetchAll();
    return article;
}

bool OtherMovementEntry::save()
{
    // A line appended and left without its article is no line: the save drops it instead of refusing it.
    return m_stay.savedBy(*m_save, kOtherMovementKind, m_inserted);
}

void OtherMovementEntry::cancel()
{
    m_stay.giveUp();
}

} // namespace vorta::stock
