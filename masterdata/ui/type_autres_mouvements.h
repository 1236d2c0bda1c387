#pragma once
// The kinds of other entries (TTYPE_AUTRES_ENTREES, screen 13) and of other exits
// (TTYPE_AUTRES_SORTIES, screen 19): one label each, kept in a reference list whose navigator and
// label follow the screen's rights; "X" and Escape save, commit keeping the context and close.
#include "masterdata/ui/reference_list.h"

namespace vorta::masterdata::ui {

class OtherKindsList : public ReferenceListScreen
{
    Q_OBJECT
protected:
    OtherKindsList(TDM& dm, UserInteraction& ui, Rights rights, const QString& dataset, const QString& title,
                   QWidget* parent);
};

class TTYPE_AUTRES_ENTREES : public OtherKindsList
{
    Q_OBJECT
public:
    TTYPE_AUTRES_ENTREES(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent = nullptr);
};

class TTYPE_AUTRES_SORTIES : public OtherKindsList
{
    Q_OBJECT
public:
    TTYPE_AUTRES_SORTIES(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent = nullptr);
};

} // namespace vorta::masterdata::ui
