#pragma once
// The pick boxes of the weighing screens: editable combo boxes of (key, text) items read from a
// statement, with completion on any part of the text.
#include "core/db/database.h"
#include "weighbridge/scale_reading.h"

#include <QVariant>
#include <QVariantMap>

class QComboBox;
class QLabel;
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

// The scale's indicator panel (indicateur_panel), green digits of `fontPx` on black.
QLabel* makeIndicator(QWidget* parent, int width, int height, int fontPx);
// A reading on the indicator: its text, or, in red, that the scale is not answering.
void showOnIndicator(QLabel* panel, const ScaleReading& reading);

} // namespace vorta::weighbridge::ui
