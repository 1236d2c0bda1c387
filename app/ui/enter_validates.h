#pragma once
// Enter in a dialog's last box validates it: the program's dialogs move to the next box on Enter (as
// Tab does), so without this Enter in the password box only reached "OK", and a second Enter was needed.
class QPushButton;

namespace vorta {

// Makes `button` its dialog's default button and lets Enter in the last box before it in the tab order
// (a box to type or choose in, not a check box) click it. Call after EnterMovesFocus::install.
void validateOnEnter(QPushButton* button);

} // namespace vorta
