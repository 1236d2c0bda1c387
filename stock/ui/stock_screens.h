#pragma once
// What the stock screens are given by the command that opens them: what every document screen is
// given, and the screens of other subsystems they open.
#include "stock/transfer_entry.h"
#include "ui_common/screen_context.h"

#include <QDate>

#include <functional>
#include <vector>

namespace vorta::stock::ui {

struct StockScreenContext : widgets::ScreenContext
{
    // "Liste des produits" of the other-exit entry: the products with a stock at `date` over every
    // depot (with the services and articles not kept in stock), shown to look at over `parent`.
    // Empty: the button shows nothing.
    std::function<void(const StockScreenContext&, QDate date, QWidget* parent)> productsAtDate;
    // The list of storage locations (over `EMPLACEMENTS`), a master-data screen. Empty: the
    // "Emplacements" command shows nothing.
    ScreenMaker locationsScreen;
    // The list of product qualities (over `QUALITES`), a master-data screen. Empty: the "Qualités"
    // command shows nothing.
    ScreenMaker qualitiesScreen;
    // The kinds of other entries and of other exits (over `TYPE_AUTRES_ENTREES`, `TYPE_AUTRES_SORTIES`),
    // master-data lists. Empty: their commands and the "+" of the kind boxes show nothing.
    ScreenMaker otherEntryKindsScreen;
    ScreenMaker otherExitKindsScreen;
    // Shows the articles file (TARTICLES) over `parent` on ARTICLES as it stands; the opening
    // inventory opens it by F1 in an article cell. Empty: nothing is shown.
    std::function<void(const widgets::ScreenContext&, QWidget* parent)> articlesFile;
    // The workbook the article and opening-stock import reads (empty answer: nothing is done);
    // QFileDialog when empty.
    std::function<QString(QWidget* parent)> askWorkbook;
    // "Produits" of the transfer entry: the product multi-pick (TLISTE_PRODUITS) in its transfer
    // mode over `parent`, offering `rows` (average cost) or the batch list `batches` (entry
    // reference), its "Ajouter" reading "Ajouter au bon", shown modally; the lines it appends are
    // posted on the current transfer. Empty: "Produits" shows nothing.
    std::function<void(const StockScreenContext&, const std::vector<OfferedProduct>& rows,
                       data::Dataset* batches, QWidget* parent)>
        transferMultiPick;
    // The stock card (TFICHE_STOCK) of one article, opened by a double-click on a stock report's
    // row: the article's id, the depot's id (0: every depot) and the period. Empty: nothing opens.
    std::function<void(const StockScreenContext&, int articleId, int depotId, QDate from, QDate to,
                       QWidget* parent)>
        openStockCard;
};

} // namespace vorta::stock::ui
