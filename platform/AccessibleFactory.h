#pragma once

namespace brevasto {

// Makes the controls of this layer known to assistive technology as what they are to
// the user: the link field is editable text, a clickable label or picture is a link that
// can be pressed, a radio button a member of the captioned frame around it, a panel a
// pane of controls. The application object installs it; safe to call any number of
// times. No control depends on it, as no Qt widget depends on Qt's own factory.
void InstallAccessibleFactory();

} // namespace brevasto
