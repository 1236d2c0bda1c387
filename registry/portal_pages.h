#pragma once
// Readings of the register portal's pages into the plain-text summaries the program keeps: the
// result list of a search and the detail page of an entry. Summaries are lines joined by CR LF:
// "Resultat 1" blocks of "label : value" lines for a search, titled sections for a detail. The JSON
// of the result (result_json.h) reads these summaries back, so their layout is fixed here.
#include <QString>

namespace vorta::registry {

inline const QString kCrLf = QStringLiteral("\r\n");

// Portal labels made comparable: white space collapsed, the accented spellings the portal mixes
// written one way, trailing spaces and colons removed.
QString normalizeCnrcLabel(const QString& label);

// ---- result page
// The rows of one result table as "Resultat n" blocks; empty when no row holds a value.
QString resultTableToText(const QString& tableHtml);
// How much a table looks like the result list (detail links, its known column names).
int scoreResultTable(const QString& tableHtml);
// The text of the best-scoring table of the page (the first on a tie); empty when none.
QString bestResultTable(const QString& pageHtml);
// The detail key of a row's get_details(...) / get_detailpm(...) link; empty when none.
QString firstDetailKey(const QString& rowHtml);
// Why the page shows nothing; empty when it says nothing of the kind.
QString detectNoResult(const QString& pageHtml);
// "Recherche Sidjilcom", type, number and the table text (or the no-result text); empty otherwise.
QString buildSearchSummary(const QString& targetLabel, const QString& number, const QString& pageHtml);

// ---- detail page
// Keys of the detail links, once each, in ascending order without regard to case.
QStringList detailKeys(const QString& pageHtml);
// The URLs the result page's scripts use to prepare and to open a detail; empty when absent.
QString detailPrepareUrl(const QString& pageHtml);
QString detailPageUrl(const QString& pageHtml);
// True when the page carries one of the detail's section names.
bool detailHasContent(const QString& html);
// The HTML from the element of id `startId` up to that of `endId` (or </body>); empty when absent.
QString extractTab(const QString& html, const QString& startId, const QString& endId);
QString parseSpanSections(const QString& html);
QString parseTicketSections(const QString& html);
// The first table of `html` as `title` followed by numbered blocks ("<blockLabel> n").
QString tableToText(const QString& title, const QString& blockLabel, const QString& html);
// The first table containing `keyword` that gives a text.
QString findTableToText(const QString& title, const QString& blockLabel, const QString& html,
                        const QString& keyword);
// "Detail Sidjilcom" followed by the sections found; empty when none.
QString summarizePpDetail(const QString& detailHtml);
QString summarizePmDetail(const QString& detailHtml);
QString summarizeFallbackDetail(const QString& detailHtml);

} // namespace vorta::registry
