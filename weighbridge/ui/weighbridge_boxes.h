#pragma once
// The pick boxes of the weighing screens: editable combo boxes of (key, text) items read from a
// statement, with completion on any part of the text.
#include "core/db/database.h"

#include <QVariant>
#include <QVariantMap>

class QComboBox;
class QLineEdit;
class QWidget;

namespace vorta::weighbridge::ui {

// The key of the item a box shows, or null when its text names none of its items.
QVariant chosenKey(const QComboBox* box);
// Selects the item whose key is `key` (none: the box is cleared).
void chooseKey(QComboBox* box, const QVariant& key);
// Items from a statement of two columns, the key then the text; the chosen key is kept when listed.
void fillKeyBox(QComboBox* box, db::Transaction& tr, const QString& sql, const QVariantMap& params = {});
QComboBox* makeLookupBox(QWidget* parent, const char* name);
QLineEdit* makeNumberBox(QWidget* parent, const char* name, bool readOnly = false);

} // namespace vorta::weighbridge::ui
