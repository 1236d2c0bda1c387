#pragma once
// The company's list of fraudsters' register numbers (`FRAUDEURS`): name, register number and
// address, edited in place; the customer screen and the sales entry warn on a listed number.
#include "masterdata/ui/reference_list.h"

namespace vorta::masterdata::ui {

class TFRAUDEURS : public ReferenceListScreen
{
    Q_OBJECT
public:
    TFRAUDEURS(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent = nullptr);
};

} // namespace vorta::masterdata::ui
