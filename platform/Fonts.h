#pragma once

#include <QStringList>

class QWidget;

namespace brevasto {

// Gives the window and all its controls the classic look and metrics the layout was
// designed with: sunken field borders, captioned frames, a radio circle of 13 pixels and
// 4 pixels between it and the caption.
void ApplyClassicStyle(QWidget *window);

// True when every caption of the window's labels, buttons and frames is shown whole
// in its control with the control's present font.
bool CaptionsFit(const QWidget *window);

// Before a window designed for `designed` is built: where that family is not installed,
// Qt draws it in the first of `substitutes` that is, from the start (fontconfig's own
// choice for a missing family is slow to find and may be wider). Returns that family, or
// an empty string.
QString StandInForMissingFont(const QString &designed, const QStringList &substitutes);

// After it is built: where the stand-in leaves every caption whole, nothing changes.
// Otherwise the window is designed for `designed`. Where that family is not installed, every font
// of the window takes the first of `substitutes` that is installed and leaves every
// caption whole. Where none does, the first installed one is taken, and a control whose
// caption would be cut takes it a little condensed (down to 75 % of its width), so that
// no caption is cut and no control moves. Sizes, weights and colours stay. Returns the
// family now in use.
QString SubstituteMissingFont(QWidget *window, const QString &designed, const QStringList &substitutes);

} // namespace brevasto
