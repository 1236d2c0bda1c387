#pragma once
// Article families (`FAMILLES_ARTICLES`): "Familles de produits" with the accounts they give their
// articles, and the rights of screen 6 on its grid (the stock account is not governed by them).
#include "masterdata/ui/reference_list.h"

namespace vorta::masterdata::ui {

class TFAMILLES_ARTICLES : public ReferenceListScreen
{
    Q_OBJECT
public:
    TFAMILLES_ARTICLES(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent = nullptr);
};

} // namespace vorta::masterdata::ui
