#pragma once
// What the sales screens' tests type and read: a stored amount as text, a row chosen in a lookup
// box, an article's row in the pick list, a value typed into a cell of the line being edited.
#include "core/dm/tdm.h"
#include "core/money/money.h"
#include "sales/ui/edit_vente.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/lookup_box.h"

#include <QVariant>
#include <gtest/gtest.h>
#include <string>

namespace vorta::sales::ui::test {

inline std::string money(const QVariant& v)
{
    return v.isNull() ? std::string("NULL") : v.value<Money>().toString(2).toStdString();
}

inline void choose(widgets::LookupBox* box, qint64 key)
{
    ASSERT_NE(box, nullptr);
    const int i = box->findData(key);
    ASSERT_GE(i, 0) << "no such row in " << box->objectName().toStdString();
    box->setCurrentIndex(i);
    emit box->activated(i);
}

inline int listRowOf(TDM& dm, qint64 article)
{
    data::Dataset& list = dm.ds("PRODUIT_A_VENDRE");
    list.fetchAll();
    const auto row = list.find("ID_ARTICLE", article);
    return row ? *row : -1;
}

// Types a value into a cell of the line being edited, through the grid's model as the cell editor does.
inline bool setCell(TEDIT_VENTE& e, const QString& column, const QString& text)
{
    auto* model = e.DETAIL_VENTE->columnsModel();
    const QModelIndex index = model->index(e.dm().SORTIES().recNo(), e.lineColumn(column));
    return model->setData(index, text, Qt::EditRole);
}

} // namespace vorta::sales::ui::test
