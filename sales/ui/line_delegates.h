#pragma once
// The article cells of the sales entry screen's line grid: drop-downs (widgets::ListPickDelegate)
// of the list of articles for sale, or of the per-reference list in a company keeping stock by
// entry reference.
#include "core/dataset/dataset.h"
#include "ui_common/list_pick_delegate.h"

namespace vorta::sales::ui {

enum class ArticleOrder { ByReference, ByDesignation };

// The plain list: one row per article (ID_ARTICLE), each choice written "REF — DESIGNATION (stock)"
// (or designation first).
widgets::ListPickDelegate* articlePicker(data::Dataset& list, ArticleOrder order, QTableView* grid);
// The per-reference list: one row per article (ID_ART) and entry reference (REF_ENTREE), shown by
// the columns `shown` in that order, so that two batches of one article are two choices; the line's
// entry reference tells which of them the line holds.
widgets::ListPickDelegate* batchPicker(data::Dataset& list, const QStringList& shown,
                                       std::function<QString()> lineEntryReference, QTableView* grid);

// Said when an article cell opens on a list holding nothing to sell.
inline constexpr auto kNoArticleInStock = "Aucun article en stock dans ce dépôt";

} // namespace vorta::sales::ui
