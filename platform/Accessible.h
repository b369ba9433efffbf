#pragma once

namespace brevasto {

// Makes the controls of this layer known to assistive technology as what they are to
// the user: a clickable label or picture is a link that can be pressed, a radio button a
// member of the captioned frame around it, a panel a pane of controls. Safe to call any number of times.
void InstallAccessibleInterfaces();

} // namespace brevasto
